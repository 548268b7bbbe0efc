/* Preloaded into the host to make every listen fail the way a machine without a usable
 * loopback address does. */
#include <errno.h>
#include <sys/socket.h>

int bind(int fd, const struct sockaddr* adres, socklen_t uzunluk) {
    (void)fd;
    (void)adres;
    (void)uzunluk;
    errno = EADDRNOTAVAIL;
    return -1;
}
