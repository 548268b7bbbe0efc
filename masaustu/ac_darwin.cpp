// The app window and the start-failure alert on macOS.
#include "pencere.hpp"
#include "platform.hpp"

namespace zarv {

void pencereAc(const std::string& sayfaAdresi) { pencereAcTabloyla(darwinTablosu(), sayfaAdresi); }

void hataGoster(const std::string& mesaj) { hataGosterTabloyla(darwinTablosu(), mesaj); }

}  // namespace zarv
