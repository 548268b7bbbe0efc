// Boost.URL built into the host from its headers; Debian ships no compiled library for it.
#include <boost/url/src.hpp>
