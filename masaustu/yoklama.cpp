#include "yoklama.hpp"

namespace zarv {
bool calisiyor() { return false; }
}  // namespace zarv
