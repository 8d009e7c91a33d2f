// The remote-access service's backend over an in-process stand-in for the
// five functions of rasapi32.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/windows/ras_remote_access.h"

#include "platform/windows/utf16.h"
#include <raserror.h>

namespace tollwick {
namespace {

using ::testing::ElementsAre;

// The defaults let a test give just a handle and a name and get a connected modem call.
struct FakeConnection {
    uintptr_t handle;
    std::wstring entryName;
    std::wstring deviceType = L"modem";
    std::wstring deviceName = L"Standard Modem";
    RASCONNSTATE state = RASCS_Connected;
    DWORD error = 0;
    // Hides the connection from listings and lookups while its place in the vector stays, so tests
    // can go on using its index.
    bool released = false;
};

struct FakeEntry {
    std::wstring areaCode, localNumber;
    DWORD options = 0;
};

// What the stand-in service holds and what it was asked.
struct FakeService {
    std::vector<FakeConnection> connections;
    std::map<std::wstring, FakeEntry> phonebook;
    // The record sizes it accepts (an older Windows accepts only an older one).
    DWORD connSize = sizeof(RASCONNW);
    DWORD statusSize = sizeof(RASCONNSTATUSW);
    DWORD entrySize = sizeof(RASENTRYW);
    DWORD enumResult = 0; // answered instead when set
    DWORD hangUpResult = 0;
    DWORD notificationResult = 0;
    HANDLE notified = nullptr;
    // Refusals are added up over all three record kinds: listing, status and entry.
    int enumCalls = 0, sizeRefusals = 0;
    // The room offered by each listing request that got as far as having its arguments accepted,
    // in order.
    std::vector<DWORD> enumBufferBytes;
    std::vector<uintptr_t> hungUp;
};

FakeService* service = nullptr;

// The array's length is deduced from the destination. Longer text is cut to N - 1 units, and the
// last unit is always the terminator.
template <std::size_t N>
void Put(WCHAR (&to)[N], const std::wstring& text) {
    std::wcsncpy(to, text.c_str(), N - 1);
    to[N - 1] = L'\0';
}

// The call is counted before anything can fail, so enumCalls shows how often the service was
// asked, whatever it answered.
DWORD WINAPI FakeEnum(LPRASCONNW records, LPDWORD bytes, LPDWORD count) {
    ++service->enumCalls;
    if (service->enumResult) return service->enumResult;
    if (!records || !bytes || !count) return ERROR_INVALID_PARAMETER;
    service->enumBufferBytes.push_back(*bytes);
    const DWORD size = records->dwSize;
    // The refusal is counted and 632 returned in one expression. Nothing has been written to the
    // records by then.
    if (size != service->connSize) return ++service->sizeRefusals, 632;
    std::vector<const FakeConnection*> up;
    for (const FakeConnection& c : service->connections)
        if (!c.released) up.push_back(&c);
    // Sized by the layout the caller declared, not by sizeof(RASCONNW), so an older layout needs
    // fewer bytes per record.
    const DWORD needed = static_cast<DWORD>(up.size()) * size;
    *count = static_cast<DWORD>(up.size());
    if (*bytes < needed) {
        *bytes = needed;
        return ERROR_BUFFER_TOO_SMALL;
    }
    auto* at = reinterpret_cast<std::byte*>(records);
    for (const FakeConnection* c : up) {
        // Each record is filled in the newest layout and only its first bytes are copied, which
        // relies on an older layout being a prefix of the newest. The output therefore advances by
        // the declared size.
        RASCONNW record{};
        record.dwSize = size;
        record.hrasconn = reinterpret_cast<HRASCONN>(c->handle);
        Put(record.szEntryName, c->entryName);
        Put(record.szDeviceType, c->deviceType);
        Put(record.szDeviceName, c->deviceName);
        std::memcpy(at, &record, size);
        at += size;
    }
    *bytes = needed;
    return 0;
}

// Returns nullptr for an unknown or released handle, which callers turn into an invalid handle or
// ignore.
FakeConnection* FindFake(HRASCONN handle) {
    for (FakeConnection& c : service->connections)
        if (reinterpret_cast<HRASCONN>(c.handle) == handle && !c.released) return &c;
    return nullptr;
}

DWORD WINAPI FakeStatus(HRASCONN handle, LPRASCONNSTATUSW status) {
    if (status->dwSize != service->statusSize) return ++service->sizeRefusals, 632;
    const FakeConnection* c = FindFake(handle);
    if (!c) return ERROR_INVALID_HANDLE;
    status->rasconnstate = c->state;
    status->dwError = c->error;
    Put(status->szDeviceType, c->deviceType);
    Put(status->szDeviceName, c->deviceName);
    return 0;
}

DWORD WINAPI FakeEntryProperties(LPCWSTR phonebook, LPCWSTR name, LPRASENTRYW entry, LPDWORD size,
                                 LPBYTE, LPDWORD) {
    if (phonebook) return ERROR_CANNOT_OPEN_PHONEBOOK;
    const auto found = service->phonebook.find(name);
    if (found == service->phonebook.end()) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // Room for the newest layout is required even when the service accepts only an older one. The
    // declared version is checked separately, after this.
    if (!entry || *size < sizeof(RASENTRYW)) {
        *size = sizeof(RASENTRYW);
        return ERROR_BUFFER_TOO_SMALL;
    }
    if (entry->dwSize != service->entrySize) return ++service->sizeRefusals, 632;
    entry->dwfOptions = found->second.options;
    Put(entry->szAreaCode, found->second.areaCode);
    Put(entry->szLocalPhoneNumber, found->second.localNumber);
    return 0;
}

// A configured failure returns before anything is recorded, so hungUp holds just the requests that
// were accepted.
DWORD WINAPI FakeHangUp(HRASCONN handle) {
    if (service->hangUpResult) return service->hangUpResult;
    service->hungUp.push_back(reinterpret_cast<uintptr_t>(handle));
    // The connection becomes disconnected but not released, so it goes on being listed until a
    // test releases it.
    if (FakeConnection* c = FindFake(handle)) c->state = RASCS_Disconnected;
    return 0;
}

// Accepts only a request that covers all connections, both made and dropped. The event is kept for
// the test to signal, even when the configured result is a failure.
DWORD WINAPI FakeNotification(HRASCONN handle, HANDLE event, DWORD flags) {
    if (handle != INVALID_HANDLE_VALUE || flags != (RASCN_Connection | RASCN_Disconnection))
        return ERROR_INVALID_PARAMETER;
    service->notified = event;
    return service->notificationResult;
}

class RasRemoteAccessTest : public ::testing::Test {
protected:
    RasRemoteAccessTest() { service = &fake_; }
    ~RasRemoteAccessTest() override { service = nullptr; }

    RasRemoteAccess Make() const {
        return RasRemoteAccess({FakeEnum, FakeStatus, FakeEntryProperties, FakeHangUp,
                                withNotification_ ? FakeNotification : nullptr});
    }

    // What a poll of the monitor sees: everything listed, the buffer grown as told.
    static std::vector<RemoteConnectionInfo> ListAll(RasRemoteAccess& ras,
                                                     uint32_t* result = nullptr) {
        // Starts with one slot and retries once with the count it was told. With three connections
        // up, the first attempt asks for more room and the second returns all three.
        std::vector<RemoteConnectionInfo> buffer(1);
        std::size_t count = 0;
        uint32_t r = ras.EnumConnections(buffer, count);
        if (r == remote_error::kBufferTooSmall) {
            buffer.resize(count);
            r = ras.EnumConnections(buffer, count);
        }
        if (result) *result = r;
        // Trimmed to what was filled, or emptied on an error, so callers can rely on size(). An
        // error and an empty list look alike here, and the optional result tells them apart.
        buffer.resize(r == 0 ? count : 0);
        return buffer;
    }

    static std::vector<std::string> Names(const std::vector<RemoteConnectionInfo>& listed) {
        std::vector<std::string> names;
        for (const auto& c : listed) names.push_back(c.entryName);
        return names;
    }

    FakeService fake_;
    bool withNotification_ = true;
};

TEST_F(RasRemoteAccessTest, GrowsItsBufferToTheSizeTheServiceAsksFor) {
    fake_.connections = {{0x10, L"Home"}, {0x20, L"Work"}, {0x30, L"Backup"}};
    RasRemoteAccess ras = Make();
    // One slot against three connections forces the backend to grow its own buffer and then report
    // that the caller's is too small.
    std::vector<RemoteConnectionInfo> buffer(1);
    std::size_t count = 0;
    // The caller's buffer is too small: 603 with the number of records needed.
    EXPECT_EQ(ras.EnumConnections(buffer, count), remote_error::kBufferTooSmall);
    EXPECT_EQ(count, 3u);
    // The service was asked with room for one record, then with the size it gave.
    EXPECT_THAT(fake_.enumBufferBytes, ElementsAre(sizeof(RASCONNW), 3 * sizeof(RASCONNW)));
    buffer.resize(3);
    ASSERT_EQ(ras.EnumConnections(buffer, count), 0u);
    EXPECT_THAT(Names(buffer), ElementsAre("Home", "Work", "Backup"));
    EXPECT_EQ(buffer[0].handle, 0x10u);
    EXPECT_EQ(buffer[1].deviceType, "modem");
    EXPECT_EQ(buffer[2].deviceName, "Standard Modem");
    // Three known now: the first call has room for four.
    fake_.enumBufferBytes.clear();
    // The earlier requests were cleared away, so the single element expected below proves that one
    // request was enough.
    buffer.resize(4);
    ASSERT_EQ(ras.EnumConnections(buffer, count), 0u);
    EXPECT_THAT(fake_.enumBufferBytes, ElementsAre(4 * sizeof(RASCONNW)));
}

TEST_F(RasRemoteAccessTest, FallsBackToOlderRecordSizesAndKeepsTheOneThatWorked) {
    const struct {
        const char* what;
        std::size_t version; // index into the sizes, 0 the newest
    } cases[] = {{"newest", 0}, {"one older", 1}, {"oldest", 2}};
    for (const auto& c : cases) {
        // Resets the refusal count along with everything else. A new backend is made further down
        // for each case, so no size learned in one case carries over to the next.
        fake_ = {};
        fake_.connections = {{0x10, L"Home", L"isdn", L"ISDN1", RASCS_DeviceConnected}};
        fake_.phonebook[L"Home"] = {L"01632", L"960123", RASEO_UseCountryAndAreaCodes};
        // The lists run from newest to oldest. The index is capped at 1 for the status record and
        // at 2 for the others, so the oldest case uses the same status size as the middle one.
        fake_.connSize = RasConnSizes()[std::min<std::size_t>(c.version, 2)];
        fake_.statusSize = RasConnStatusSizes()[std::min<std::size_t>(c.version, 1)];
        fake_.entrySize = RasEntrySizes()[std::min<std::size_t>(c.version, 2)];
        RasRemoteAccess ras = Make();
        // The second pass shows that the working size is remembered. In the oldest case, one
        // refusal per newer size comes to 2 + 1 + 2 = 5, within the limit of 6; learning the sizes
        // again would make it 10.
        for (int poll = 0; poll < 2; ++poll) {
            const auto listed = ListAll(ras);
            ASSERT_THAT(Names(listed), ElementsAre("Home")) << c.what;
            EXPECT_EQ(listed[0].deviceName, "ISDN1") << c.what;
            RemoteConnectionStatus status;
            ASSERT_EQ(ras.GetConnectStatus(0x10, status), 0u) << c.what;
            EXPECT_EQ(status.state, remote_state::kDeviceConnected);
            EXPECT_EQ(status.deviceType, "isdn");
            PhonebookEntry entry;
            ASSERT_EQ(ras.GetEntryProperties("Home", entry), 0u) << c.what;
            EXPECT_EQ(entry.localPhoneNumber, "960123");
        }
        // Each record kind was refused at most once per older version.
        EXPECT_LE(fake_.sizeRefusals, static_cast<int>(3 * c.version)) << c.what;
    }
}

// The numbers handed on must equal the service's own: three states, one with error 678, and a
// handle that was never listed.
TEST_F(RasRemoteAccessTest, StatesAndErrorsPassThroughInTheServicesNumbers) {
    fake_.connections = {{0x10, L"Dialling", L"modem", L"COM1", RASCS_ConnectDevice},
                         {0x20, L"Up", L"modem", L"COM2", RASCS_Connected},
                         {0x30, L"Dropped", L"modem", L"COM3", RASCS_Disconnected, 678}};
    RasRemoteAccess ras = Make();
    ASSERT_EQ(ListAll(ras).size(), 3u);
    const struct {
        RemoteHandle handle;
        uint32_t result;
        int32_t state;
        uint32_t error;
    } cases[] = {
        {0x10, 0, remote_state::kConnectDevice, 0},
        {0x20, 0, remote_state::kConnected, 0},
        {0x30, 0, remote_state::kDisconnected, 678},
        {0x40, remote_error::kInvalidHandle, 0, 0}, // never listed
    };
    for (const auto& c : cases) {
        RemoteConnectionStatus status;
        EXPECT_EQ(ras.GetConnectStatus(c.handle, status), c.result) << c.handle;
        // State and error mean something only on success; the zeros in the failing row are not
        // compared.
        if (c.result == 0) {
            EXPECT_EQ(status.state, c.state) << c.handle;
            EXPECT_EQ(status.error, c.error) << c.handle;
        }
    }
    // Released: 6, also when the service still lists others.
    fake_.connections[2].released = true;
    RemoteConnectionStatus status;
    EXPECT_EQ(ras.GetConnectStatus(0x30, status), remote_error::kInvalidHandle);

    PhonebookEntry entry;
    EXPECT_EQ(ras.GetEntryProperties("No Such Entry", entry), remote_error::kCannotFindEntry);
    // Makes every listing fail from here on, although the fake still holds connections. The
    // backend must pass the code on and not report an empty list as success.
    fake_.enumResult = remote_error::kCannotEnumerate;
    uint32_t result = 0;
    EXPECT_TRUE(ListAll(ras, &result).empty());
    EXPECT_EQ(result, remote_error::kCannotEnumerate);
}

TEST_F(RasRemoteAccessTest, NamesAtTheirLimitsAndBeyondAsciiComeThroughWhole) {
    // A name of exactly this length fills its field up to the last unit before the terminator.
    const std::wstring longest(RAS_MaxEntryName, L'E');       // 256 units
    // Each letter is one UTF-16 unit but two bytes of UTF-8, so a conversion buffer sized by units
    // would hold only half the name.
    const std::wstring accented(RAS_MaxEntryName, L'\u00e9'); // 256 units, 512 bytes of UTF-8
    // The final character lies outside the basic plane: a surrogate pair in UTF-16 and four bytes
    // in UTF-8.
    const std::wstring phone = L"T\u00e9l\u00e9phone \u260e \U0001F4DE";
    fake_.connections = {{0x10, longest, std::wstring(RAS_MaxDeviceType, L't'),
                          std::wstring(RAS_MaxDeviceName, L'n')},
                         {0x20, accented},
                         {0x30, phone}};
    fake_.phonebook[phone] = {L"0\u0661\u0662", L"960 123", 0};
    RasRemoteAccess ras = Make();
    const auto listed = ListAll(ras);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].entryName, std::string(256, 'E'));
    EXPECT_EQ(listed[0].deviceType, std::string(16, 't'));
    EXPECT_EQ(listed[0].deviceName, std::string(128, 'n'));
    std::string twoByte;
    for (int i = 0; i < 256; ++i) twoByte += "\xC3\xA9";
    EXPECT_EQ(listed[1].entryName, twoByte);
    EXPECT_EQ(listed[2].entryName, "T\xC3\xA9l\xC3\xA9phone \xE2\x98\x8E \xF0\x9F\x93\x9E");

    // The phonebook is asked in the name's own UTF-16.
    PhonebookEntry entry;
    // The name goes back as the UTF-8 the listing gave. It must convert to the very same UTF-16,
    // or the phonebook's exact lookup finds nothing.
    ASSERT_EQ(ras.GetEntryProperties(listed[2].entryName, entry), 0u);
    // The two Arabic-Indic digits come through as they are, not turned into ASCII digits.
    EXPECT_EQ(entry.areaCode, "0\xD9\xA1\xD9\xA2");
    EXPECT_EQ(entry.localPhoneNumber, "960 123");
    EXPECT_EQ(entry.options, 0u);
}

// Both entries also carry the bit 0x10, which must not reach the caller: the first reports just
// the country and area code option, the second zero.
TEST_F(RasRemoteAccessTest, TheCountryAndAreaCodeOptionIsGivenAsItIs) {
    fake_.phonebook[L"With"] = {L"01632", L"960123", RASEO_UseCountryAndAreaCodes | 0x10};
    fake_.phonebook[L"Without"] = {L"01632", L"960123", 0x10};
    RasRemoteAccess ras = Make();
    PhonebookEntry with, without;
    ASSERT_EQ(ras.GetEntryProperties("With", with), 0u);
    ASSERT_EQ(ras.GetEntryProperties("Without", without), 0u);
    EXPECT_EQ(with.options, kUseCountryAndAreaCodes);
    EXPECT_EQ(with.areaCode, "01632");
    EXPECT_EQ(without.options, 0u);
}

TEST_F(RasRemoteAccessTest, HangUpEndsOnlyAConnectionItListed) {
    fake_.connections = {{0x10, L"Home"}, {0x20, L"Work"}};
    RasRemoteAccess ras = Make();
    // The listing has to come first, since the backend ends only handles it has listed.
    ListAll(ras);
    EXPECT_EQ(ras.HangUp(0x20), 0u);
    EXPECT_THAT(fake_.hungUp, ElementsAre(0x20u));
    EXPECT_EQ(fake_.connections[0].state, RASCS_Connected);

    // A handle it never listed, and one released and since given to another entry.
    EXPECT_EQ(ras.HangUp(0x99), remote_error::kInvalidHandle);
    // Handle 0x10 now belongs to another entry and no listing has run since, so the backend has to
    // notice the change within the hang-up itself.
    fake_.connections[0].released = true;
    fake_.connections.push_back({0x10, L"Someone Else"});
    EXPECT_EQ(ras.HangUp(0x10), remote_error::kInvalidHandle);
    // Still the one earlier handle: both refusals were made by the backend, and neither request
    // reached the service.
    EXPECT_THAT(fake_.hungUp, ElementsAre(0x20u));

    // A hang-up the service refuses is told.
    ListAll(ras);
    // The listing just made gives 0x10 its new owner, so this hang-up does reach the service and
    // its error comes back unchanged.
    fake_.hangUpResult = ERROR_ACCESS_DENIED;
    EXPECT_EQ(ras.HangUp(0x10), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
}

TEST_F(RasRemoteAccessTest, HandlesBeyondThirtyTwoBitsAreNumberedByTheBackend) {
    // The low 32 bits are all zero, so simply cutting the handle down would give 0, which the
    // check for a nonzero handle below would catch.
    const uintptr_t wide = uintptr_t{0x1234} << 32;
    fake_.connections = {{wide, L"Wide"}, {0x20, L"Narrow"}};
    RasRemoteAccess ras = Make();
    const auto listed = ListAll(ras);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_NE(listed[0].handle, 0u);
    EXPECT_NE(listed[0].handle, listed[1].handle);
    EXPECT_EQ(ListAll(ras)[0].handle, listed[0].handle) << "a handle is stable";
    RemoteConnectionStatus status;
    EXPECT_EQ(ras.GetConnectStatus(listed[0].handle, status), 0u);
    EXPECT_EQ(ras.HangUp(listed[0].handle), 0u);
    // The number given out is turned back into the service's own wide handle before the call.
    EXPECT_THAT(fake_.hungUp, ElementsAre(wide));
}

// Follows the count of listing requests through idle polls, a signal, a call in progress and its
// end.
TEST_F(RasRemoteAccessTest, AnIdlePollAsksTheServiceOnlyAfterItSignalled) {
    RasRemoteAccess ras = Make();
    ASSERT_TRUE(ras.Notified());
    ASSERT_NE(fake_.notified, nullptr);
    // The first poll has to ask. The next two find no signal and no call, so they are answered
    // without the service and the count stays at 1.
    ListAll(ras);
    ListAll(ras);
    ListAll(ras);
    EXPECT_EQ(fake_.enumCalls, 1) << "idle polls asked the service";

    fake_.connections = {{0x10, L"Home", L"modem", L"COM1", RASCS_OpenPort}};
    // The fake signals nothing by itself, so the test changes the connections first and then sets
    // the event the backend registered.
    SetEvent(fake_.notified);
    EXPECT_THAT(Names(ListAll(ras)), ElementsAre("Home"));
    EXPECT_EQ(fake_.enumCalls, 2);
    // With a call up every poll asks: its state moves without a signal.
    ListAll(ras);
    EXPECT_EQ(fake_.enumCalls, 3);
    // No signal goes with this change. The next poll asks anyway because the last listing had a
    // call, which makes 4; it finds none, so the poll after it is idle again and adds nothing.
    fake_.connections.clear();
    ListAll(ras);
    ListAll(ras);
    EXPECT_EQ(fake_.enumCalls, 4);
}

// Notification can be lacking in two ways: the function is not there at all, or it is there and
// refuses. In both, two polls with no call up must mean two requests.
TEST_F(RasRemoteAccessTest, WithoutTheNotificationEveryPollAsks) {
    for (const bool offered : {false, true}) {
        fake_ = {};
        fake_.notificationResult = ERROR_NOT_SUPPORTED; // refused when offered
        withNotification_ = offered;
        RasRemoteAccess ras = Make();
        EXPECT_FALSE(ras.Notified());
        ListAll(ras);
        ListAll(ras);
        EXPECT_EQ(fake_.enumCalls, 2) << offered;
    }
}

// Every function pointer is null here and no fake is installed, so each operation must answer with
// an ordinary error code without calling through.
TEST(RasRemoteAccess, WithoutTheServicesFunctionsNothingCanBeListed) {
    RasRemoteAccess ras(RasFunctions{});
    std::vector<RemoteConnectionInfo> buffer(1);
    std::size_t count = 0;
    EXPECT_EQ(ras.EnumConnections(buffer, count), remote_error::kCannotEnumerate);
    PhonebookEntry entry;
    EXPECT_EQ(ras.GetEntryProperties("Home", entry), remote_error::kCannotFindEntry);
    EXPECT_EQ(ras.HangUp(1), remote_error::kInvalidHandle);
}

} // namespace
} // namespace tollwick
