/*
 * Both entry points ignore their argument and return at once, doing nothing.
 */
#include "pencere.hpp"

namespace zarv {
void pencereAc(const std::string&) {}
void hataGoster(const std::string&) {}
}  // namespace zarv
