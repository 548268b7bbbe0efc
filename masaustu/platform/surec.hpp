// Starting other programs: no shell, an argument list, the host's environment and working
// directory, "/dev/null" on the standard streams and none of the host's other descriptors.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarv {

// The first regular file named `ad` with an execute bit in an absolute directory of PATH.
// Empty and relative PATH entries are skipped: a host started from any folder must not run
// a program lying there. An unset or empty PATH finds nothing.
std::optional<std::string> yoldaBul(const std::string& ad);

// Starts `program` with argument zero `program` and then `argumanlar`. A program holding '/'
// is run from that path; a bare name is looked up with yoldaBul. True once the program runs
// (its exec succeeded); false when it is not found or can't be executed.
// With `bekle` the call returns after the program has ended, its status dropped; without it
// the call returns at once and the child is reaped in the background, never read or ended.
bool baslat(const std::string& program, const std::vector<std::string>& argumanlar, bool bekle);

}  // namespace zarv
