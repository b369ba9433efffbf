#pragma once

// What a test needs from outside (a browser, a server): in a developer's run a missing
// one skips the test and says what to install; where CI is set, it is a failure.

#include <QtTest>

#define BREVASTO_NEEDS(condition, what)                                                                      \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            if (qEnvironmentVariableIsEmpty("CI"))                                                           \
                QSKIP(what);                                                                                 \
            QFAIL(what);                                                                                     \
        }                                                                                                    \
    } while (false)

// Under AddressSanitizer the programs run many times slower; the largest inputs of the
// tests are divided by this, so that the sanitizer suite keeps a usual time.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SanitizerSlowdown = 10;
#else
constexpr int SanitizerSlowdown = 1;
#endif
