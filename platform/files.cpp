// Binary files: open, read and write the raw bytes of a Number at a 1-based
// byte position, close. No buffer: a read repeats pread until the bytes are
// all in or the file ends; a write is one pwrite, repeated only when a signal
// interrupts it.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace morvane {

// The file holds the Numbers' raw storage, which must be little-endian binary32.
static_assert(std::endian::native == std::endian::little);
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with_letters(std::string_view name, std::string_view letters) {
    if (name.size() < letters.size()) return false;
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (lower(name[i]) != letters[i]) return false;
    return true;
}

bool is_screen_device(std::string_view name) { return starts_with_letters(name, "scrn") && name.size() >= 5 && name[4] == ':'; }

// Serial-port settings after the colon: up to four fields separated by
// commas, each of which may be empty: speed (1 to 6 digits, not 0), parity
// (one of N E O M S, either case), data bits (5 to 8), stop bits (1, 1.5, 2).
bool serial_settings_parse(std::string_view settings) {
    int field = 0;
    for (;;) {
        const std::size_t comma = settings.find(',');
        const std::string_view f = settings.substr(0, comma);
        if (!f.empty()) {
            switch (field) {
                case 0:
                    if (f.size() > 6 || !std::all_of(f.begin(), f.end(), is_digit) || f[0] == '0') return false;
                    break;
                case 1:
                    if (f.size() != 1 || std::string_view("neoms").find(lower(f[0])) == std::string_view::npos) return false;
                    break;
                case 2:
                    if (f.size() != 1 || f[0] < '5' || f[0] > '8') return false;
                    break;
                case 3:
                    if (f != "1" && f != "1.5" && f != "2") return false;
                    break;
                default: return false;
            }
        }
        if (comma == std::string_view::npos) return true;
        settings.remove_prefix(comma + 1);
        if (++field > 3) return false;
    }
}

enum class SerialName { not_serial, malformed, port };

// COM, digits with a first digit other than 0, a colon, settings. Any other
// name starting with COM is an ordinary file.
SerialName classify_serial(std::string_view name) {
    if (!starts_with_letters(name, "com")) return SerialName::not_serial;
    std::size_t end = 3;
    while (end < name.size() && is_digit(name[end])) ++end;
    if (end == name.size() || name[end] != ':') return SerialName::not_serial;
    const std::string_view digits = name.substr(3, end - 3);
    if (!digits.empty() && digits[0] == '0') return SerialName::not_serial;
    if (digits.empty() || digits.size() > 3) return SerialName::malformed;
    int port = 0;
    for (char c : digits) port = port * 10 + (c - '0');
    if (port > 255) return SerialName::malformed;
    if (!serial_settings_parse(name.substr(end + 1))) return SerialName::malformed;
    return SerialName::port;
}

error::Number open_error(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR: return error::path_not_found;
        case EISDIR:
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
        case EWOULDBLOCK:  // a lease that another opener holds
            return error::permission_denied;
        case ENXIO:
        case ENODEV: return error::device_unavailable;
        default: return error::file_not_found;
    }
}

// A read or write that the system refused: the move to the position, the
// access rights, or anything else.
error::Number access_error(int e) {
    switch (e) {
        case ESPIPE:
        case EINVAL:
        case EOVERFLOW: return error::bad_file_mode;
        case EACCES:
        case EPERM: return error::permission_denied;
        default: return error::path_file_access_error;
    }
}

std::size_t view_length(ByteView view) { return view.length > 0 ? static_cast<std::size_t>(view.length) : 0; }

}  // namespace

FileSlot::~FileSlot() {
    if (handle >= 0) ::close(handle);  // the result is ignored: close never fails for the game
}

void Platform::open_file(const Text& name, std::int64_t number) {
    if (error_pending()) return;
    if (number < 1) return raise_error(error::bad_file_name_or_number);
    if (file_number_table.contains(number)) return raise_error(error::file_already_open);

    // A copy: the caller's text stays as it is. Both "\" and "/" separate folders.
    Text path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    auto slot = std::make_unique<FileSlot>();

    if (is_screen_device(path)) {
        slot->screen_device = true;  // neither readable nor writable
        file_number_table.emplace(number, std::move(slot));
        return;
    }
    switch (classify_serial(path)) {
        case SerialName::malformed: return raise_error(error::bad_file_name);
        case SerialName::port: return raise_error(error::device_unavailable);  // no serial ports here
        case SerialName::not_serial: break;
    }
    if (path.empty()) return raise_error(error::path_not_found);
    // The system would cut the name at a zero byte and open some other file.
    if (path.find('\0') != Text::npos) return raise_error(error::file_not_found);

    // Read and write, else read only, else write only; created when missing,
    // never truncated, no lock. Non-blocking, so that a FIFO or a terminal
    // named as the file never holds the game.
    struct Attempt {
        int access;
        bool readable, writable;
    };
    constexpr Attempt attempts[] = {{O_RDWR, true, true}, {O_RDONLY, true, false}, {O_WRONLY, false, true}};
    int last_errno = 0;
    for (const Attempt& a : attempts) {
        int fd;
        do fd = ::open(path.c_str(), a.access | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            slot->handle = fd;
            slot->readable = a.readable;
            slot->writable = a.writable;
            file_number_table.emplace(number, std::move(slot));
            return;
        }
        last_errno = errno;
    }
    raise_error(open_error(last_errno));
}

namespace {

// The slot of an open number, or null.
FileSlot* open_slot(FileNumberTable& table, std::int64_t number) {
    if (number < 1) return nullptr;
    const auto it = table.find(number);
    return it == table.end() ? nullptr : it->second.get();
}

}  // namespace

void Platform::get_bytes(std::int64_t number, std::int64_t position, ByteView view) {
    if (error_pending()) return;
    FileSlot* slot = open_slot(file_number_table, number);
    if (slot == nullptr) return raise_error(error::bad_file_name_or_number);
    if (!slot->readable) return raise_error(error::path_file_access_error);
    if (position < 1) return raise_error(error::bad_record_number);

    const std::int64_t offset = position - 1;
    const std::size_t length = view_length(view);
    auto* bytes = static_cast<unsigned char*>(view.data);
    std::size_t got = 0;
    int failure = 0;
    while (got < length) {
        if (static_cast<std::uint64_t>(offset) + got > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
        const ssize_t n = ::pread(slot->handle, bytes + got, length - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;  // the end of the file
        } else if (errno != EINTR) {
            failure = access_error(errno);
            break;
        }
    }
    if (failure != 0) {
        // A refused move leaves the offset where it was.
        if (failure != error::bad_file_mode || got > 0) slot->offset = offset + static_cast<std::int64_t>(got);
        return raise_error(failure);
    }
    slot->offset = offset + static_cast<std::int64_t>(got);
    std::memset(bytes + got, 0, length - got);  // past the end: zeros
}

void Platform::put_bytes(std::int64_t number, std::int64_t position, ByteView view) {
    if (error_pending()) return;
    FileSlot* slot = open_slot(file_number_table, number);
    if (slot == nullptr) return raise_error(error::bad_file_name_or_number);
    if (!slot->writable) return raise_error(error::path_file_access_error);
    if (position < 1) return raise_error(error::bad_record_number);

    const std::int64_t offset = position - 1;
    const std::size_t length = view_length(view);
    ssize_t n;
    do n = ::pwrite(slot->handle, view.data, length, static_cast<off_t>(offset));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        const error::Number failure = access_error(errno);
        if (failure != error::bad_file_mode) slot->offset = offset;
        return raise_error(failure);
    }
    slot->offset = offset + n;
    if (static_cast<std::size_t>(n) < length) raise_error(error::path_file_access_error);  // a full disk among others
}

void Platform::close_file(std::int64_t number) {
    if (error_pending()) return;
    if (number < 1) return;
    file_number_table.erase(number);  // the slot closes its handle
}

// The end of the program: also after a No in the error dialog, whose error
// is still pending, every file is closed.
void Platform::close_all_files() { file_number_table.clear(); }

// Nearest, ties to even. NaN and values beyond the 64-bit range give the
// lowest integer, as the processor's own conversion does; as a position it
// raises 63.
std::int64_t Platform::round_to_integer(float x) {
    const float r = std::nearbyint(x);
    constexpr float two_to_63 = 9223372036854775808.0f;
    if (!(r >= -two_to_63 && r < two_to_63)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

}  // namespace morvane
