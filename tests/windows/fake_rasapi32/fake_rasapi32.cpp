// A stand-in for the remote-access service, driven by a state file whose path
// is in TOLLWICK_FAKE_RAS_STATE, read again at every call. Lines, tab-separated,
// UTF-8:
//   connection  HANDLE  STATE  ENTRY  DEVICE-TYPE  DEVICE-NAME
//   entry       NAME    AREA-CODE  LOCAL-NUMBER  OPTIONS
//   refuse      HANDLE          (its hang-up fails with ERROR_ACCESS_DENIED)
//   hungup      HANDLE          (added by a hang-up: the handle is released)
// A connection that is not listed, or hung up, is released: its status is 6.
// HANDLE, STATE and OPTIONS are decimal.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <ras.h>
#include <raserror.h>

namespace {

// Lines after the 64th are ignored. Six fields are enough for the longest kind, a connection with
// its keyword and five values.
constexpr int kMaxLines = 64;
constexpr int kMaxFields = 6;

struct Line {
    // These point into the text buffer, so they hold only until the next ReadState().
    char* fields[kMaxFields];
    int count;
};

// The whole file is kept here and cut up in place. The exported functions share this buffer and
// the line table without a lock, and each refills them before looking anything up.
char text[65536];
Line lines[kMaxLines];
int lineCount;

// Loads the state file and splits it by overwriting separators with terminators. If the variable
// is unset or the file can't be opened, no lines are left, which callers see as a service with no
// connections and no entries.
void ReadState(void) {
    char path[MAX_PATH];
    lineCount = 0;
    text[0] = '\0';
    if (!GetEnvironmentVariableA("TOLLWICK_FAKE_RAS_STATE", path, MAX_PATH)) return;
    // Full sharing lets a test replace or append to the file while it is open here.
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD got = 0;
    // One byte is held back for the terminator, so at most 65535 bytes are read.
    ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
    text[got] = '\0';
    for (char* at = text; *at && lineCount < kMaxLines;) {
        char* end = strchr(at, '\n');
        // The line is closed off first so that the searches for tabs and carriage returns below
        // can't run into the next line.
        if (end) *end = '\0';
        Line* line = &lines[lineCount++];
        line->count = 0;
        for (char* field = at; field && line->count < kMaxFields;) {
            char* tab = strchr(field, '\t');
            if (tab) *tab = '\0';
            char* cr = strchr(field, '\r');
            if (cr) *cr = '\0';
            line->fields[line->count++] = field;
            // Two tabs in a row give an empty field that still counts, so later columns keep their
            // positions.
            field = tab ? tab + 1 : nullptr;
        }
        // The last line need not end in a newline.
        if (!end) break;
        at = end + 1;
    }
}

// Requiring a minimum number of fields lets callers index up to fields - 1 without checking again.
bool Is(const Line* line, const char* kind, int fields) {
    return line->count >= fields && strcmp(line->fields[0], kind) == 0;
}

// True if a line of this kind names the handle, wherever it stands in the file.
bool Marked(const char* kind, unsigned long handle) {
    for (int i = 0; i < lineCount; ++i)
        if (Is(&lines[i], kind, 2) && strtoul(lines[i].fields[1], nullptr, 10) == handle) return 1;
    return 0;
}

// The connection line of a handle that is not released, or nullptr.
const Line* Connection(unsigned long handle) {
    // The mark is looked for before the connection, so it wins regardless of line order. A handle
    // can be used again only once its mark is gone from the file.
    if (Marked("hungup", handle)) return nullptr;
    for (int i = 0; i < lineCount; ++i)
        if (Is(&lines[i], "connection", 6) && strtoul(lines[i].fields[1], nullptr, 10) == handle)
            return &lines[i];
    return nullptr;
}

// Size counts WCHARs including the terminator. Text that doesn't fit makes the conversion fail and
// leaves an empty string, not a shortened one: 257 characters into a field of 257 come out empty.
void Put(WCHAR* to, int size, const char* utf8) {
    if (!MultiByteToWideChar(CP_UTF8, 0, utf8, -1, to, size)) to[0] = L'\0';
    to[size - 1] = L'\0';
}

} // namespace

extern "C" {

DWORD WINAPI RasEnumConnectionsW(LPRASCONNW records, LPDWORD bytes, LPDWORD count) {
    if (!records || !bytes || !count) return ERROR_INVALID_PARAMETER;
    // The caller states its record layout in the first record, and only the current layout is
    // accepted.
    if (records->dwSize != sizeof(RASCONNW)) return ERROR_INVALID_SIZE;
    ReadState();
    // Counting comes first so that the required size can be told before any record is written. The
    // second loop applies the same tests, so it fills exactly this many.
    DWORD up = 0;
    for (int i = 0; i < lineCount; ++i)
        if (Is(&lines[i], "connection", 6) && Connection(strtoul(lines[i].fields[1], nullptr, 10)))
            ++up;
    *count = up;
    if (*bytes < up * sizeof(RASCONNW)) {
        *bytes = up * sizeof(RASCONNW);
        // Both the count and the bytes needed are already set, so the caller can grow its buffer
        // and ask again.
        return ERROR_BUFFER_TOO_SMALL;
    }
    *bytes = up * sizeof(RASCONNW);
    DWORD n = 0;
    for (int i = 0; i < lineCount; ++i) {
        const Line* line = &lines[i];
        if (!Is(line, "connection", 6)) continue;
        const unsigned long handle = strtoul(line->fields[1], nullptr, 10);
        if (!Connection(handle)) continue;
        RASCONNW* record = &records[n++];
        memset(record, 0, sizeof *record);
        record->dwSize = sizeof(RASCONNW);
        record->hrasconn = reinterpret_cast<HRASCONN>(static_cast<ULONG_PTR>(handle));
        Put(record->szEntryName, RAS_MaxEntryName + 1, line->fields[3]);
        Put(record->szDeviceType, RAS_MaxDeviceType + 1, line->fields[4]);
        Put(record->szDeviceName, RAS_MaxDeviceName + 1, line->fields[5]);
    }
    return 0;
}

DWORD WINAPI RasGetConnectStatusW(HRASCONN connection, LPRASCONNSTATUSW status) {
    if (!status || status->dwSize != sizeof(RASCONNSTATUSW)) return ERROR_INVALID_SIZE;
    ReadState();
    const Line* line =
        Connection(static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(connection)));
    if (!line) return ERROR_INVALID_HANDLE;
    status->rasconnstate = static_cast<RASCONNSTATE>(strtoul(line->fields[2], nullptr, 10));
    status->dwError = 0;
    Put(status->szDeviceType, RAS_MaxDeviceType + 1, line->fields[4]);
    Put(status->szDeviceName, RAS_MaxDeviceName + 1, line->fields[5]);
    status->szPhoneNumber[0] = L'\0';
    return 0;
}

DWORD WINAPI RasGetEntryPropertiesW(LPCWSTR phonebook, LPCWSTR name, LPRASENTRYW entry,
                                    LPDWORD size, LPBYTE, LPDWORD) {
    // Only the default phonebook, passed as null, is served.
    if (phonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;
    if (!name || !size) return ERROR_INVALID_PARAMETER;
    // A UTF-16 unit takes at most three bytes in UTF-8, so four per unit leaves room for the
    // longest name.
    char wanted[4 * (RAS_MaxEntryName + 1)];
    if (!WideCharToMultiByte(CP_UTF8, 0, name, -1, wanted, sizeof wanted, nullptr, nullptr))
        return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    ReadState();
    for (int i = 0; i < lineCount; ++i) {
        const Line* line = &lines[i];
        if (!Is(line, "entry", 5) || strcmp(line->fields[1], wanted) != 0) continue;
        // The name is looked up before the room is checked, so an unknown entry is reported as
        // missing even to a caller that is only asking for the size.
        if (!entry || *size < sizeof(RASENTRYW)) {
            *size = sizeof(RASENTRYW);
            return ERROR_BUFFER_TOO_SMALL;
        }
        if (entry->dwSize != sizeof(RASENTRYW)) return ERROR_INVALID_SIZE;
        entry->dwfOptions = strtoul(line->fields[4], nullptr, 10);
        Put(entry->szAreaCode, RAS_MaxAreaCode + 1, line->fields[2]);
        Put(entry->szLocalPhoneNumber, RAS_MaxPhoneNumber + 1, line->fields[3]);
        return 0;
    }
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
}

// Leaves the connection's own line alone and appends a hungup mark, which takes effect when the
// next call reads the file. A refused handle gets no mark and so stays up.
DWORD WINAPI RasHangUpW(HRASCONN connection) {
    const unsigned long handle =
        static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(connection));
    ReadState();
    if (!Connection(handle)) return ERROR_INVALID_HANDLE;
    if (Marked("refuse", handle)) return ERROR_ACCESS_DENIED;
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("TOLLWICK_FAKE_RAS_STATE", path, MAX_PATH))
        return ERROR_INVALID_HANDLE;
    // With append access alone, the write goes to the end of the file. The file must already
    // exist, since it is not created here.
    HANDLE file =
        CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    // The longest mark is 7 characters, 10 digits, a newline and the terminator, 19 in all. The
    // state text must end in a newline, or the mark would join its last line.
    char line[32];
    const int length = wsprintfA(line, "hungup\t%lu\n", handle);
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    return 0;
}

// No change is ever signalled: every poll asks.
DWORD WINAPI RasConnectionNotificationW(HRASCONN, HANDLE, DWORD) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}

} // extern "C"
