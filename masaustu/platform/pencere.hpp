// The desktop side of the host: the app window and the start-failure alert.
#pragma once

#include <string>

namespace zarv {

// Starts the first Chromium-family browser found in app mode on the host's own profile,
// else the system opener. Waits for nothing and reports nothing.
void pencereAc(const std::string& sayfaAdresi);

// Shows the start-failure alert and returns once it has been dismissed (or could not be shown).
void hataGoster(const std::string& mesaj);

}  // namespace zarv
