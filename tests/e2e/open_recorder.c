/* Stands in for the word processor in the Windows walkthrough: registered in the Wine prefix as
   the program that opens ".rtf" files, it appends the path it was asked to open to "opened.log"
   beside itself (UTF-8, one a line) and ends. */
#include <windows.h>
#include <shellapi.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show) {
    (void)instance, (void)previous, (void)line, (void)show;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2)
        return 2;

    wchar_t log[MAX_PATH + 16];
    const DWORD length = GetModuleFileNameW(NULL, log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    wchar_t* slash = wcsrchr(log, L'\\');
    lstrcpyW(slash ? slash + 1 : log, L"opened.log");

    char text[4 * MAX_PATH + 2];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, text, (int)sizeof text - 1, NULL, NULL);
    if (bytes <= 0)
        return 1;
    text[bytes - 1] = '\n';

    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text, (DWORD)bytes, &written, NULL) && written == (DWORD)bytes;
    CloseHandle(file);
    return ok ? 0 : 1;
}
