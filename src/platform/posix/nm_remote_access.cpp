#include "platform/posix/nm_remote_access.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <systemd/sd-bus.h>
#include <utility>

namespace tollwick {
namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
constexpr const char* kManager = "org.freedesktop.NetworkManager";
constexpr const char* kActive = "org.freedesktop.NetworkManager.Connection.Active";
constexpr const char* kDevice = "org.freedesktop.NetworkManager.Device";
constexpr const char* kSettingsConnection = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// NetworkManager's numbering.
constexpr uint32_t kActivated = 2; // 1 is activating, 3 deactivating, 4 deactivated
constexpr uint32_t kDeviceTypePpp = 23;

struct Value {
    std::string text;
    uint32_t number = 0;
    uint64_t wide = 0; // a 64-bit number
    std::vector<std::string> list;
};
using Dict = std::map<std::string, Value>;

// One basic value or an array of strings or paths inside a variant; other
// types are skipped.
int ReadVariant(sd_bus_message* m, Value& value) {
    char type = 0;
    const char* contents = nullptr;
    int r = sd_bus_message_peek_type(m, &type, &contents);
    if (r <= 0) return r;
    r = sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents);
    if (r < 0) return r;
    const std::string c = contents ? contents : "";
    if (c == "s" || c == "o") {
        const char* s = nullptr;
        r = sd_bus_message_read_basic(m, c[0], &s);
        if (r >= 0 && s) value.text = s;
    } else if (c == "u") {
        r = sd_bus_message_read_basic(m, 'u', &value.number);
    } else if (c == "t") {
        r = sd_bus_message_read_basic(m, 't', &value.wide);
    } else if (c == "b") {
        int b = 0;
        r = sd_bus_message_read_basic(m, 'b', &b);
        value.number = b ? 1 : 0;
    } else if (c == "as" || c == "ao") {
        r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, c.c_str() + 1);
        const char* s = nullptr;
        while (r >= 0 && (r = sd_bus_message_read_basic(m, c[1], &s)) > 0) value.list.push_back(s);
        if (r >= 0) r = sd_bus_message_exit_container(m);
    } else {
        r = sd_bus_message_skip(m, c.c_str());
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

// An a{sv} dictionary.
int ReadDict(sd_bus_message* m, Dict& dict) {
    int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}");
    if (r < 0) return r;
    // Entering returns 0 at the end of the array, which ends the loop; a negative value is an
    // error. Text is copied out, since the pointers belong to the message.
    while ((r = sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv")) > 0) {
        const char* key = nullptr;
        if ((r = sd_bus_message_read_basic(m, 's', &key)) < 0) return r;
        if ((r = ReadVariant(m, dict[key])) < 0) return r;
        if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

bool IsMeteredType(const std::string& type) {
    // Bluetooth and other connections on a PPP device are not decided by this type alone; Discover
    // looks further for those.
    return type == "gsm" || type == "cdma" || type == "pppoe";
}

std::string Cut(const std::string& text, std::size_t max) { return text.substr(0, max); }

} // namespace

// Signals that may mean the active connections changed: any signal of
// NetworkManager's main object (PropertiesChanged of ActiveConnections among
// them), and the service starting or going.
constexpr const char* kManagerSignals = "type='signal',path='/org/freedesktop/NetworkManager'";
constexpr const char* kOwnerSignals =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.freedesktop.NetworkManager'";

// The connection to the bus, opened on first use and again after it broke.
struct NmRemoteAccess::Bus {
    sd_bus* bus = nullptr;
    bool watching = false; // the signals above are delivered
    bool changed = true;   // one of them came since the last look
    bool appeared = false; // NetworkManager took its name on the bus since the last look
    bool reopened = false; // a new connection to the bus since the last look
    ~Bus() { Close(); }
    void Close() {
        if (bus) bus = sd_bus_flush_close_unref(bus);
        watching = false;
    }
    static int OnSignal(sd_bus_message*, void* userdata, sd_bus_error*) {
        static_cast<Bus*>(userdata)->changed = true;
        return 0;
    }
    static int OnOwnerSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Bus*>(userdata);
        self->changed = true;
        const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) >= 0 && newOwner &&
            *newOwner)
            self->appeared = true;
        return 0;
    }
    void Watch() {
        watching = sd_bus_add_match(bus, nullptr, kManagerSignals, OnSignal, this) >= 0 &&
                   sd_bus_add_match(bus, nullptr, kOwnerSignals, OnOwnerSignal, this) >= 0;
        changed = true;
    }
    bool TakeAppeared() { return std::exchange(appeared, false); }
    bool TakeReopened() { return std::exchange(reopened, false); }
    // The unique bus name that holds NetworkManager's; empty when none does.
    std::string NameOwner() {
        sd_bus_error error{}; // SD_BUS_ERROR_NULL
        sd_bus_message* reply = nullptr;
        std::string owner;
        if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s",
                               kService) >= 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(reply, "s", &name) >= 0 && name) owner = name;
        }
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        return owner;
    }
    // Whether NetworkManager may have changed since the last look; always
    // true without the signals. Every message waiting is handled, so none
    // piles up.
    bool TakeChanged() {
        if (!bus) return true;
        int r = 0;
        while ((r = sd_bus_process(bus, nullptr)) > 0) {
        }
        if (r < 0) {
            Close();
            return true;
        }
        const bool was = changed || !watching;
        changed = false;
        return was;
    }
    bool Open(const NmSettings& settings) {
        if (bus && sd_bus_is_open(bus) > 0) return true;
        Close();
        int r = 0;
        if (settings.busAddress.empty()) {
            r = sd_bus_open_system(&bus);
        } else {
            r = sd_bus_new(&bus);
            if (r >= 0) r = sd_bus_set_address(bus, settings.busAddress.c_str());
            if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
            if (r >= 0) r = sd_bus_start(bus);
        }
        if (r >= 0) r = sd_bus_set_method_call_timeout(bus, settings.callTimeoutUs);
        if (r < 0) {
            Close();
            return false;
        }
        Watch();
        reopened = true;
        return true;
    }
    // A method call; the reply is owned by the caller. False on any failure.
    bool Call(const char* path, const char* interface, const char* member, sd_bus_message** reply,
              const char* types = nullptr, const char* argument = nullptr,
              std::string* errorName = nullptr) {
        sd_bus_error error{}; // SD_BUS_ERROR_NULL
        const int r = types ? sd_bus_call_method(bus, kService, path, interface, member, &error,
                                                 reply, types, argument)
                            : sd_bus_call_method(bus, kService, path, interface, member, &error,
                                                 reply, nullptr);
        if (r < 0 && errorName && error.name) *errorName = error.name;
        sd_bus_error_free(&error);
        // A broken connection is opened afresh on the next poll.
        if (r == -ECONNRESET || r == -ENOTCONN || r == -EPIPE) Close();
        return r >= 0;
    }
    bool GetAll(const std::string& path, const char* interface, Dict& dict) {
        sd_bus_message* reply = nullptr;
        if (!Call(path.c_str(), kProperties, "GetAll", &reply, "s", interface)) return false;
        const bool ok = ReadDict(reply, dict) >= 0;
        sd_bus_message_unref(reply);
        return ok;
    }
    bool GetPaths(const char* path, const char* interface, const char* name,
                  std::vector<std::string>& paths) {
        sd_bus_error error{}; // SD_BUS_ERROR_NULL
        sd_bus_message* reply = nullptr;
        int r = sd_bus_get_property(bus, kService, path, interface, name, &error, &reply, "ao");
        sd_bus_error_free(&error);
        if (r < 0) {
            if (r == -ECONNRESET || r == -ENOTCONN || r == -EPIPE) Close();
            return false;
        }
        r = sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "o");
        const char* p = nullptr;
        while (r >= 0 && (r = sd_bus_message_read_basic(reply, 'o', &p)) > 0) paths.push_back(p);
        sd_bus_message_unref(reply);
        return r >= 0;
    }
    // NetworkManager's Startup property: true while it is still starting.
    bool GetStarting(bool& starting) {
        sd_bus_error error{}; // SD_BUS_ERROR_NULL
        int value = 0;
        const int r = sd_bus_get_property_trivial(bus, kService, kManagerPath, kManager, "Startup",
                                                  &error, 'b', &value);
        sd_bus_error_free(&error);
        starting = value != 0;
        return r >= 0;
    }
    bool GetState(const std::string& path, uint32_t& state) {
        sd_bus_error error{}; // SD_BUS_ERROR_NULL
        const int r = sd_bus_get_property_trivial(bus, kService, path.c_str(), kActive, "State",
                                                  &error, 'u', &state);
        sd_bus_error_free(&error);
        return r >= 0;
    }
    // The settings of a connection: setting name -> its values.
    bool GetSettings(const std::string& path, std::map<std::string, Dict>& settings) {
        sd_bus_message* reply = nullptr;
        if (!Call(path.c_str(), kSettingsConnection, "GetSettings", &reply)) return false;
        int r = sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "{sa{sv}}");
        while (r >= 0 &&
               (r = sd_bus_message_enter_container(reply, SD_BUS_TYPE_DICT_ENTRY, "sa{sv}")) > 0) {
            const char* name = nullptr;
            if ((r = sd_bus_message_read_basic(reply, 's', &name)) < 0) break;
            if ((r = ReadDict(reply, settings[name])) < 0) break;
            r = sd_bus_message_exit_container(reply);
        }
        sd_bus_message_unref(reply);
        return r >= 0;
    }
};

int64_t NmRemoteAccess::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

NmRemoteAccess::NmRemoteAccess(NmSettings settings)
    : settings_(std::move(settings)), bus_(std::make_unique<Bus>()) {}

// Defined here because deleting bus_ needs the full definition of Bus.
NmRemoteAccess::~NmRemoteAccess() = default;

bool NmRemoteAccess::Discover(const std::string& path, Tracked& found) {
    Dict active;
    if (!bus_->GetAll(path, kActive, active)) return false;
    found.path = path;
    found.uuid = active["Uuid"].text;
    found.entryName = active["Id"].text;
    found.state = active["State"].number;
    const std::string type = active["Type"].text;
    Dict device;
    const std::vector<std::string>& devices = active["Devices"].list;
    if (!devices.empty()) bus_->GetAll(devices.front(), kDevice, device);
    const bool pppDevice =
        device.count("DeviceType") && device["DeviceType"].number == kDeviceTypePpp;

    std::map<std::string, Dict> settings;
    bool metered = IsMeteredType(type) || pppDevice;
    if (metered || type == "bluetooth") {
        bus_->GetSettings(active["Connection"].text, settings);
        // Bluetooth counts when it dials (DUN), not as a network access point.
        if (type == "bluetooth") metered = settings["bluetooth"]["type"].text == "dun";
    }
    if (!metered) return true;
    if (type == "gsm" || type == "cdma")
        found.deviceType = "modem";
    else if (type == "bluetooth")
        found.deviceType = "bluetooth";
    else if (type == "pppoe")
        found.deviceType = "pppoe";
    else
        found.deviceType = "ppp";
    found.deviceName =
        !device["Driver"].text.empty() ? device["Driver"].text : device["Interface"].text;
    if (type == "gsm" || type == "cdma") found.number = settings[type]["number"].text;
    // The settings' timestamp is when the connection last came up fully (and
    // is moved on while it stays up): only a connection already up has one of
    // its own.
    if (found.state == kActivated) found.activatedAt = settings["connection"]["timestamp"].wide;
    found.handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;
    return true;
}

void NmRemoteAccess::StartGrace(int64_t nowMs) {
    graceUntilMs_ = nowMs + settings_.restartGraceMs;
    sawStarting_ = false;
    // Paths are numbered afresh by a new NetworkManager: an old one may name
    // another connection now, which a hang-up must never reach.
    for (Tracked& t : tracked_) t.path.clear();
    unmetered_.clear();
}

bool NmRemoteAccess::InGrace(int64_t nowMs) {
    if (nowMs >= graceUntilMs_) return false;
    // Once NetworkManager says it has finished starting, it lists every
    // connection it has taken over.
    bool starting = false;
    if (bus_->GetStarting(starting)) {
        if (starting)
            sawStarting_ = true;
        else if (sawStarting_)
            graceUntilMs_ = nowMs;
    }
    return nowMs < graceUntilMs_;
}

void NmRemoteAccess::Refresh() {
    // Ended calls are released once listed or reported.
    std::erase_if(tracked_, [](const Tracked& t) { return t.gone && (t.listed || t.reported); });

    // With no call up, NetworkManager is asked again only when it has said
    // something since the last poll.
    const bool open = bus_->Open(settings_);
    const bool quiet = open && !bus_->TakeChanged() && !retry_;
    const bool appeared = bus_->TakeAppeared();
    if (quiet && reachable_ && tracked_.empty()) return;
    retry_ = false;

    // Taking the changes may have closed a bus that failed: opened again then.
    std::vector<std::string> paths;
    if (!open || !bus_->Open(settings_) ||
        !bus_->GetPaths(kManagerPath, kManager, "ActiveConnections", paths)) {
        // Out of reach: every call keeps its last state.
        reachable_ = false;
        outage_ = true;
        return;
    }
    reachable_ = true;
    const int64_t nowMs = NowMs();
    // Back after an outage: a restart only when another process holds the
    // name now (one that hung and went on keeps its paths).
    const bool reopened = bus_->TakeReopened();
    if (outage_ || appeared || reopened) {
        const std::string owner = bus_->NameOwner();
        const bool restarted = appeared || reopened || owner != owner_;
        owner_ = owner;
        if (restarted && !tracked_.empty()) StartGrace(nowMs);
    }
    outage_ = false;
    const bool grace = graceUntilMs_ > nowMs && InGrace(nowMs);

    std::vector<Tracked> discovered;
    for (const std::string& path : paths) {
        if (unmetered_.count(path)) continue;
        auto it = std::find_if(tracked_.begin(), tracked_.end(),
                               [&](const Tracked& t) { return t.path == path && !t.gone; });
        if (it != tracked_.end()) {
            // A state that cannot be read is left as it was for this poll.
            bus_->GetState(path, it->state);
            continue;
        }
        Tracked found;
        if (!Discover(path, found)) {
            retry_ = true; // tried again next poll
            continue;
        }
        if (found.handle == 0)
            unmetered_.insert(path);
        else
            discovered.push_back(std::move(found));
    }
    std::erase_if(unmetered_, [&](const std::string& p) {
        return std::find(paths.begin(), paths.end(), p) == paths.end();
    });

    for (Tracked& t : tracked_) {
        if (t.gone ||
            (!t.path.empty() && std::find(paths.begin(), paths.end(), t.path) != paths.end()))
            continue;
        // Lost since NetworkManager came back: the same connection, listed
        // again under whatever path, is the same call.
        auto again = std::find_if(discovered.begin(), discovered.end(), [&](const Tracked& d) {
            return t.path.empty() && !t.uuid.empty() && d.uuid == t.uuid && d.state <= kActivated;
        });
        if (again != discovered.end()) {
            t.path = again->path;
            t.state = again->state;
            discovered.erase(again);
        } else if (!(t.path.empty() && grace)) {
            t.gone = true;
        }
    }
    for (Tracked& d : discovered) tracked_.push_back(std::move(d));
}

uint32_t NmRemoteAccess::EnumConnections(std::span<RemoteConnectionInfo> buffer,
                                         std::size_t& count) {
    Refresh();
    count = tracked_.size();
    // Out of reach with calls still tracked is not an error: they are listed with what was last
    // known.
    if (!reachable_ && tracked_.empty()) return remote_error::kCannotEnumerate;
    if (count > buffer.size()) return remote_error::kBufferTooSmall;
    for (std::size_t i = 0; i < tracked_.size(); ++i) {
        Tracked& t = tracked_[i];
        buffer[i] = {t.handle, Cut(t.entryName, kMaxEntryName), Cut(t.deviceType, kMaxDeviceType),
                     Cut(t.deviceName, kMaxDeviceName)};
        // Lets the next Refresh release the ended call. A buffer that is too small returns earlier
        // and leaves it unmarked.
        if (t.gone) t.listed = true;
    }
    return remote_error::kSuccess;
}

// The pointer leads into tracked_ and is valid only until calls are added or removed.
NmRemoteAccess::Tracked* NmRemoteAccess::Find(RemoteHandle handle) {
    for (Tracked& t : tracked_)
        if (t.handle == handle) return &t;
    return nullptr;
}

// Answers from the last Refresh without asking the bus. An ended call gives kDisconnected once;
// asking again removes it and returns kInvalidHandle.
uint32_t NmRemoteAccess::GetConnectStatus(RemoteHandle handle, RemoteConnectionStatus& status) {
    Tracked* t = Find(handle);
    if (!t) return remote_error::kInvalidHandle;
    // States 3 and 4 count as ended even before the path has vanished; 1 becomes kConnectDevice
    // below.
    const bool ended = t->gone || t->state > kActivated;
    if (ended) {
        if (t->reported) {
            tracked_.erase(tracked_.begin() + (t - tracked_.data()));
            return remote_error::kInvalidHandle;
        }
        t->gone = true;
        t->reported = true;
        status.state = remote_state::kDisconnected;
    } else {
        status.state =
            t->state == kActivated ? remote_state::kConnected : remote_state::kConnectDevice;
    }
    status.error = 0;
    status.deviceType = Cut(t->deviceType, kMaxDeviceType);
    status.deviceName = Cut(t->deviceName, kMaxDeviceName);
    return remote_error::kSuccess;
}

uint32_t NmRemoteAccess::GetEntryProperties(const std::string& entryName, PhonebookEntry& entry) {
    for (auto it = tracked_.rbegin(); it != tracked_.rend(); ++it) {
        // Asked by the name as it was listed, cut as it was.
        if (Cut(it->entryName, kMaxEntryName) != entryName) continue;
        entry = PhonebookEntry{};
        entry.localPhoneNumber = Cut(it->number, kMaxPhoneNumber);
        return remote_error::kSuccess;
    }
    return remote_error::kCannotFindEntry;
}

uint32_t NmRemoteAccess::GetConnectionOrigin(RemoteHandle handle, ConnectionOrigin& origin) {
    const Tracked* t = Find(handle);
    if (!t) return remote_error::kInvalidHandle;
    origin = ConnectionOrigin{};
    origin.identity = "nm:" + t->uuid + ":" + t->path;
    if (t->activatedAt > 0 && t->activatedAt < (1ULL << 40))
        origin.upSince = Instant{static_cast<long long>(t->activatedAt)};
    return remote_error::kSuccess;
}

uint32_t NmRemoteAccess::HangUp(RemoteHandle handle) {
    Tracked* t = Find(handle);
    if (!t || t->gone) return remote_error::kInvalidHandle;
    // Not found again since NetworkManager came back: no path of its own yet.
    if (t->path.empty()) return remote_error::kGeneralFailure;
    if (!bus_->Open(settings_)) return remote_error::kGeneralFailure;
    sd_bus_message* reply = nullptr;
    const bool ok =
        bus_->Call(kManagerPath, kManager, "DeactivateConnection", &reply, "o", t->path.c_str());
    if (reply) sd_bus_message_unref(reply);
    return ok ? remote_error::kSuccess : remote_error::kGeneralFailure;
}

} // namespace tollwick
