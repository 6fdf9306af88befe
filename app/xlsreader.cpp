// kestrova-xls-reader: reads one .xls workbook for Kestrova in a process of its own.
//
// The .xls library trusts what the file says about itself, and a crafted file makes it read and
// write outside its buffers. So Kestrova never opens an .xls in its own process: it starts this
// program, which reads the file under a cap on memory and processor time, and takes the cells
// back in a framed form on standard output. A crash or a cap reached here ends this process only.
//
//     kestrova-xls-reader [--memory-mb N] [--cpu-seconds N] FILE [SHEET]

#include "platform/ResourceLimits.h"
#include "platform/XlsFrames.h"
#include "platform/XlsReadCells.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{

constexpr long DefaultMemoryMb = 1024;
constexpr long DefaultCpuSeconds = 60;

bool number(const char *text, long &value, long least)
{
    char *end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= least;
}

void writeAll(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            std::_Exit(3); // the reader is gone
        }
        data += n;
        size -= std::size_t(n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    long memoryMb = DefaultMemoryMb;
    long cpuSeconds = DefaultCpuSeconds;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        long value = 0;
        if (!number(argv[i + 1], value, 1)) {
            return 2;
        }
        if (std::strcmp(argv[i], "--memory-mb") == 0) {
            memoryMb = value;
        } else if (std::strcmp(argv[i], "--cpu-seconds") == 0) {
            cpuSeconds = value;
        } else {
            return 2;
        }
    }
    if (argc - i < 1 || argc - i > 2) {
        return 2;
    }
    long sheet = -1;
    if (argc - i == 2 && !number(argv[i + 1], sheet, 0)) {
        return 2;
    }

    // No core file, no file written, no processes started; a cap on memory (an address-space cap
    // would stop the address sanitizer itself from starting, so its builds go without) and on time.
    bool capped = kestrova::disableCoreDumps() && kestrova::setResourceLimit(RLIMIT_FSIZE, 0) &&
                  kestrova::setResourceLimit(RLIMIT_NPROC, 0) &&
                  kestrova::setResourceLimit(RLIMIT_CPU, rlim_t(cpuSeconds));
#if !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
    capped = capped && kestrova::setResourceLimit(RLIMIT_AS, rlim_t(memoryMb) << 20);
#endif
#else
    capped = capped && kestrova::setResourceLimit(RLIMIT_AS, rlim_t(memoryMb) << 20);
#endif
#endif
    if (!capped) {
        return 4;
    }
    try {
        kestrova::xlsframes::readWorkbook(argv[i], int(sheet), writeAll);
    } catch (const std::bad_alloc &) {
        return kestrova::xlsframes::OutOfMemoryExit;
    }
    return 0;
}
