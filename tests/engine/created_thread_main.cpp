// The test programs' entry on Windows: the tests run in the main thread, or
// with --in-created-thread in a thread that CreateThread starts. Windows
// starts such threads with the x87 unit rounding to 53 bits, and the
// figures must not notice.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

DWORD WINAPI runTests(LPVOID result) {
#if defined(__GNUC__) && defined(__x86_64__)
    unsigned short controlWord = 0;
    __asm__ volatile("fnstcw %0" : "=m"(controlWord));
    std::printf("in a thread from CreateThread, x87 control word %04x\n", controlWord);
#endif
    *static_cast<int*>(result) = RUN_ALL_TESTS();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool inCreatedThread = false;
    for (int i = 1; i < argc; ++i)
        inCreatedThread |= std::strcmp(argv[i], "--in-created-thread") == 0;
    if (!inCreatedThread) return RUN_ALL_TESTS();

    int result = 1;
    const HANDLE thread = CreateThread(nullptr, 0, runTests, &result, 0, nullptr);
    if (thread == nullptr) return 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return result;
}
