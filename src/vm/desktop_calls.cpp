// The string dialog, web addresses, the wallpaper, dropped files, date and time.
#include "base/cp932.h"
#include "base/sjis.h"
#include "base/text_format.h"
#include "storage/host_files.h"
#include "vm/call_args.h"
#include "vm/debug_log.h"
#include "vm/general_calls.h"
#include "vm/vm.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace tovrel {
namespace {

// Counted in Shift-JIS bytes, after the dialog's answer has been converted back; input_string cuts
// longer answers to whole characters within it.
constexpr size_t kInputBytes = 511;

// The size test comes first because substr on a shorter text would give fewer bytes than the
// prefix. Case folding is left to sjis::equals_nocase.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && sjis::equals_nocase(s.substr(0, prefix.size()), prefix);
}

// Script strings are Shift-JIS and the platform takes UTF-8, so caption and both arguments are
// converted on the way in and the answer on the way back. A missing argument reads as "".
SyscallResult input_string(const SyscallArgs& call) {
    Vm& vm = call.vm;
    // Either hook may be unset. They bracket the dialog, so what the first one starts can be ended
    // by the second once the call has returned.
    if (vm.hooks.dialog_opened) {
        vm.hooks.dialog_opened();
    }
    std::string text = to_cp932_or_raw(vm.boxes.platform.input_string(
        to_utf8_or_raw(vm.boxes.caption), to_utf8_or_raw(text_arg(call, 1)),
        to_utf8_or_raw(text_arg(call, 2))));
    if (vm.hooks.dialog_closed) {
        vm.hooks.dialog_closed();
    }
    // The cut grows by whole characters, so no lead byte is left without its second byte. With 256
    // double-byte characters (512 bytes), it stops at 510, since 510 + 2 exceeds 511. The text is
    // longer than the limit here, so the loop ends before the text does.
    if (text.size() > kInputBytes) {
        size_t cut = 0;
        while (cut + sjis::char_length(text, cut) <= kInputBytes) {
            cut += sjis::char_length(text, cut);
        }
        text.resize(cut);
    }
    return done_text(call, text);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 folds ASCII capitals to small letters: 'F' (0x46) becomes 'f' (0x66) and
    // gives 15.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

// A mail address's parameters ("?to=...&attach=...") name no file to send:
// some mail programs attach any file named so. Parameter names are compared
// after their %XX escapes are undone.
bool mail_asks_for_attachment(std::string_view address) {
    size_t query = address.find('?');
    // query stands on the separator before a parameter, the '?' first and then each '&'; npos
    // after the last parameter ends the loop.
    while (query != std::string_view::npos) {
        size_t start = query + 1;
        size_t end = address.find('&', start);
        std::string_view param =
            address.substr(start, end == std::string_view::npos ? end : end - start);
        std::string name;
        for (size_t i = 0; i < param.size() && param[i] != '='; ++i) {
            // Both digits must lie inside the parameter, and a malformed escape stays as it is
            // written. "%61" gives 6 * 16 + 1 = 97, an 'a'; i then moves by 2 and the loop's own
            // step passes the third character.
            int high = i + 2 < param.size() && param[i] == '%' ? hex_digit(param[i + 1]) : -1;
            int low = high >= 0 ? hex_digit(param[i + 2]) : -1;
            if (low >= 0) {
                name += static_cast<char>(high * 16 + low);
                i += 2;
            } else {
                name += param[i];
            }
        }
        // A prefix test, so "attachment" matches as well as "attach".
        if (starts_with_nocase(name, "attach")) {
            return true;
        }
        query = end;
    }
    return false;
}

} // namespace

// Web and mail addresses only; a plain host name gets "http://". Anything else
// (other schemes, blanks or control bytes that a handler might split on) is refused.
std::optional<std::string> openable_address(std::string_view address) {
    if (address.empty()) {
        return std::nullopt;
    }
    for (char c : address) {
        // The cast matters where char is signed: Shift-JIS bytes from 0x80 up would be negative
        // and be refused as control bytes.
        if (static_cast<unsigned char>(c) <= 32 || c == 127) {
            return std::nullopt;
        }
    }
    // This has to come before the scheme loop, which accepts every "mailto:" address with
    // something after the scheme.
    if (starts_with_nocase(address, "mailto:") && mail_asks_for_attachment(address)) {
        return std::nullopt;
    }
    for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
        if (starts_with_nocase(address, scheme)) {
            return address.size() > scheme.size() ? std::optional(std::string(address))
                                                  : std::nullopt;
        }
    }
    // "www.example.com/page" or "example.com:8080": what comes before a colon
    // is a host name (it has a dot), not a scheme.
    size_t colon = address.find(':');
    size_t slash = address.find('/');
    std::string_view before = address.substr(0, colon < slash ? colon : slash);
    // The test on the first character is needed because "../a" has a dot before its slash and
    // would otherwise pass as a host.
    bool host = before.find('.') != std::string_view::npos && address.front() != '.' &&
                address.front() != '-';
    if (!host) {
        return std::nullopt;
    }
    return "http://" + std::string(address);
}

namespace {

// The result is 0 whether the address was opened or refused, so a script cannot tell the cases
// apart; a refusal shows only in the report. The length is tested first, and that report gives the
// sizes without the text.
SyscallResult url_open(const SyscallArgs& call) {
    std::string address(text_arg(call, 1));
    if (address.size() > kMaxAddressBytes) {
        report(call.vm, sjis_format("url_open : アドレスが長すぎます(%zuバイト、%zuバイトまで)",
                                    address.size(), kMaxAddressBytes));
    } else if (auto url = openable_address(address)) {
        call.vm.boxes.platform.open_url(to_utf8_or_raw(*url));
    } else {
        report(call.vm, sjis_format("url_open : このアドレスは開けません[%s]", address.c_str()));
    }
    return done_int(call, 0);
}

// The picture is a loose file of the game folder; the desktop gets its full path.
SyscallResult wallpaper_set(const SyscallArgs& call) {
    std::string name(text_arg(call, 1));
    int32_t style = int_arg(call, 2);
    std::optional<std::filesystem::path> file = find_below(call.vm.storage.game_folder, name);
    if (!file) {
        report(call.vm, sjis_format("wallpaper_set : ファイルが見つかりません[%s]", name.c_str()));
        return done_int(call, 0);
    }
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(*file, ec);
    // Styles 1 and 2 pass through; any other number, or a missing argument, becomes 0.
    if (!call.vm.boxes.platform.set_wallpaper(full.string(),
                                              style == 1 || style == 2 ? style : 0)) {
        report(call.vm, sjis_text("wallpaper_set : 壁紙の設定はこの環境ではできません"));
        return done_int(call, 0);
    }
    return done_int(call, 1);
}

// The flag is kept in the Vm and also given to the platform, so both must change together. A name
// already dropped stays.
SyscallResult drop_accept(const SyscallArgs& call) {
    bool accept = int_arg(call, 1) != 0;
    call.vm.general.drop_accepted = accept;
    call.vm.boxes.platform.set_drop_accept(accept);
    return done_int(call, 0);
}

// Reading does not clear the name, so a second call gives the same text until another drop changes
// it.
SyscallResult drop_get_file(const SyscallArgs& call) {
    return done_text(call, call.vm.general.dropped_file);
}

SyscallResult date_get(const SyscallArgs& call) {
    std::tm t = local_time_now(call.vm);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024 is 124 and 2, which prints
    // "24/03/05".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
    return done_text(call, text);
}

// Uses the same clock as date_get and the debug log, so a local_time hook governs all three. Hours
// run from 00 to 23.
SyscallResult clock_get(const SyscallArgs& call) {
    std::tm t = local_time_now(call.vm);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return done_text(call, text);
}

// The names by which scripts reach the handlers; a new handler needs an entry here to be callable.
constexpr SyscallRegistration kCalls[] = {
    {"input_string", input_string},   {"url_open", url_open},
    {"wallpaper_set", wallpaper_set}, {"drop_accept", drop_accept},
    {"drop_get_file", drop_get_file}, {"date_get", date_get},
    {"clock_get", clock_get},
};

} // namespace

// The handlers are local to this source, so this function is their only way into the table.
void register_desktop_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
