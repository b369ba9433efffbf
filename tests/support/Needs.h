#pragma once

// What a test needs from outside (a browser, a server): in a developer's run a missing
// one skips the test and says what to install, and CTest shows the program as skipped,
// not passed; where CI is set, it is a failure.

#include <QtTest>

namespace brevasto::test {

inline bool &SkippedForNeed()
{
    static bool skipped = false;
    return skipped;
}

// CTest reports a test program that exits with this as skipped (SKIP_RETURN_CODE).
constexpr int SkippedExitCode = 77;

// A failure always shows as one; a run without failures that skipped something it needs
// shows as skipped.
inline int ExitStatus(int failures)
{
    return failures == 0 && SkippedForNeed() ? SkippedExitCode : failures;
}

} // namespace brevasto::test

// QTEST_GUILESS_MAIN, with the exit status above.
#define BREVASTO_GUILESS_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QCoreApplication app(argc, argv);                                                                    \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return brevasto::test::ExitStatus(QTest::qExec(&test, argc, argv));                                  \
    }

#define BREVASTO_NEEDS(condition, what)                                                                      \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            if (qEnvironmentVariableIsEmpty("CI")) {                                                         \
                brevasto::test::SkippedForNeed() = true;                                                     \
                QSKIP(what);                                                                                 \
            }                                                                                                \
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
