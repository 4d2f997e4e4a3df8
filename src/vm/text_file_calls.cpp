// Text files that scripts write through a save dialog or read from resources.
#include "base/cp932.h"
#include "base/sjis.h"
#include "base/text_format.h"
#include "storage/write_paths.h"
#include "vm/call_args.h"
#include "vm/general_calls.h"
#include "vm/save_dialog.h"
#include "vm/text_fields.h"
#include "vm/vm.h"

#include <cstdio>

namespace tovrel {

// Finishing here means that a writer let go without a separate finish still has its temporary file
// renamed or removed; the result is dropped.
TextFile::~TextFile() {
    finish_text_file(*this);
}

// The text goes to out_temp and takes its final name only once it is completely closed, so
// out_path is never left holding half a file. A file without an output stream, such as one opened
// for reading, has nothing to finish and counts as a success.
bool finish_text_file(TextFile& file) {
    if (!file.out) {
        return true;
    }
    bool ok = close_synced(file.out);
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(file.out_temp, file.out_path, ec);
    }
    // The rename's error must be folded into ok before the removal below reuses ec.
    ok = ok && !ec;
    if (!ok) {
        std::filesystem::remove(file.out_temp, ec);
    }
    // The journal entry goes last, after the temporary file has been renamed or removed; a run
    // that ends earlier still has the file listed.
    if (file.journal) {
        journal_remove(*file.journal, file.out_temp);
        file.journal = nullptr;
    }
    return ok;
}

namespace {

// What a line buffer of 512 bytes holds.
constexpr size_t kLineBytes = 511;

// Argument 1 is the handle. An unknown one is reported under the calling function's name and gives
// null; the callers then go on with their default result.
TextFile* find_file(const SyscallArgs& call, const char* name) {
    TextFile* f = call.vm.general.text_files.find(int_arg(call, 1));
    if (!f) {
        report(call.vm, sjis_format("%s : ハンドルが不正です", name));
    }
    return f;
}

// The next line as the runtime library reads it in text mode: at most 511
// bytes, the line end dropped. False at the end of the file.
bool read_raw_line(TextFile& f, std::string& line) {
    if (f.read_pos >= f.input.size()) {
        return false;
    }
    size_t limit =
        f.input.size() - f.read_pos < kLineBytes ? f.input.size() - f.read_pos : kLineBytes;
    std::string_view rest = std::string_view(f.input).substr(f.read_pos, limit);
    size_t newline = rest.find('\n');
    // The line end is looked for only within the 511 bytes, so a longer line comes out in pieces:
    // 600 bytes give 511, and the next call gives the other 89.
    if (newline == std::string_view::npos) {
        line.assign(rest);
        f.read_pos += rest.size();
    } else {
        line.assign(rest.substr(0, newline));
        f.read_pos += newline + 1;
    }
    return true;
}

bool read_prepared_line(TextFile& f, std::string& line) {
    std::string raw;
    if (!read_raw_line(f, raw)) {
        return false;
    }
    // The comment is cut before trimming so that the blanks in front of it go too: "12, 5 ; note"
    // becomes "12, 5". A line that comes out empty still returns true.
    line.assign(trim_control(cut_comment(raw)));
    return true;
}

// The next comma-separated field of the current or a following non-empty line.
bool next_field(TextFile& f, std::string& field) {
    // What is left of a line waits in f.line between calls; blank and comment-only lines are
    // passed over. At the end of the file field is left untouched, and the callers rely on that
    // for their defaults.
    while (f.line.empty()) {
        if (!read_prepared_line(f, f.line)) {
            return false;
        }
    }
    size_t comma = f.line.find(',');
    std::string_view part = std::string_view(f.line).substr(0, comma);
    field.assign(trim_control(cut_comment(part)));
    if (comma == std::string::npos) {
        f.line.clear();
    } else {
        f.line.erase(0, comma + 1);
        // After "10," nothing is left, yet one empty field is still due. The blank keeps the loop
        // above from moving on to the next line, and trimming turns it into that empty field.
        if (f.line.empty()) {
            f.line = " ";
        }
    }
    return true;
}

// A handle of 0 means that the list took no more files; it is reported and still passed on to the
// script.
int32_t new_handle(const SyscallArgs& call, std::unique_ptr<TextFile> file) {
    int32_t handle = call.vm.general.text_files.add(std::move(file));
    if (handle == 0) {
        report(call.vm, sjis_text("text_file : ファイルを開きすぎています"));
    }
    return handle;
}

// A file that cannot be made gets a box, as a read-only folder would
// otherwise leave the script writing into nothing.
std::unique_ptr<TextFile> open_writer(Vm& vm, const std::filesystem::path& path) {
    auto file = std::make_unique<TextFile>();
    file->out_path = path;
    // "a.txt" is written as "a.txt.part" in the same folder until finish_text_file renames it.
    file->out_temp = path;
    file->out_temp += ".part";
    // Listed first, so that a killed run leaves nothing the next start cannot find.
    if (journal_add(vm.general.part_journal, file->out_temp)) {
        file->journal = &vm.general.part_journal;
    }
    file->out = create_temp_file(file->out_temp, "w");
    // Without a temporary file the journal entry has no purpose and is withdrawn. The returned
    // TextFile has no stream, so later writes through its handle do nothing.
    if (!file->out) {
        if (file->journal) {
            journal_remove(*file->journal, file->out_temp);
            file->journal = nullptr;
        }
        show_error(vm.boxes,
                   sjis_format("text_file_create : ファイル[%s]を書き込み用に開けませんでした",
                               to_cp932_or_raw(path.string()).c_str()));
    }
    return file;
}

// A chosen path is used as it is, while the script's own name has to pass path_for_writing. The
// other outcomes make a TextFile without a stream, so the script still gets a handle and its
// writes are ignored.
SyscallResult text_file_create(const SyscallArgs& call) {
    Vm& vm = call.vm;
    std::string proposed = to_utf8_or_raw(text_arg(call, 1));
    SaveDialogRequest request;
    request.title = "テキストの保存";
    request.filter_name = "TXT Files (*.TXT)";
    request.filter_pattern = "*.txt";
    request.default_extension = "txt";
    request.folder = vm.boxes.platform.desktop_folder().value_or(vm.storage.game_folder.string());
    request.file_name = proposed;
    SavePathChoice chosen = choose_save_path(vm, request);
    std::unique_ptr<TextFile> file;
    if (chosen.kind == SavePathChoice::Kind::Refused) {
        file = std::make_unique<TextFile>();
    } else if (chosen.kind == SavePathChoice::Kind::Chosen) {
        file = open_writer(vm, chosen.path);
    } else if (auto path = path_for_writing(vm.storage.game_folder, text_arg(call, 1))) {
        file = open_writer(vm, *path);
    } else {
        // The player chose nothing, so the script's own name must stay in the game.
        report(vm, sjis_format("text_file_create : ファイル[%s]はゲームフォルダの外を指しています",
                               std::string(text_arg(call, 1)).c_str()));
        file = std::make_unique<TextFile>();
    }
    return done_int(call, new_handle(call, std::move(file)));
}

// The handle comes back as the result whether or not the line was written. The text ends at its
// first NUL, as text_arg measures it.
SyscallResult text_file_write_line(const SyscallArgs& call) {
    if (TextFile* f = find_file(call, "text_file_write_line"); f && f->out) {
        std::string_view text = text_arg(call, 2);
        std::fwrite(text.data(), 1, text.size(), f->out.get());
        std::fputc('\n', f->out.get());
    }
    return done_int(call, int_arg(call, 1));
}

// The whole file is read into input at once, so the read calls work from memory and the stream is
// closed on return.
SyscallResult text_file_open(const SyscallArgs& call) {
    Vm& vm = call.vm;
    std::string_view name = text_arg(call, 1);
    auto file = std::make_unique<TextFile>();
    uint64_t size = resource_size(vm.storage, name);
    FileHandle in = Ffopen(vm.storage, name, "rt");
    std::string bytes(static_cast<size_t>(size), '\0');
    // Shrinking to the count really read keeps the zero padding of a short read out of the text.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in.get()));
    // Text mode: line ends become a single "\n".
    file->input.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only a "\r" directly before "\n" is dropped; a lone one stays in the line.
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            file->input += bytes[i];
        }
    }
    return done_int(call, new_handle(call, std::move(file)));
}

// Finishing a written file is left to ~TextFile, so the result is 0 even if the rename fails.
SyscallResult text_file_close(const SyscallArgs& call) {
    if (find_file(call, "text_file_close")) {
        call.vm.general.text_files.remove(int_arg(call, 1));
    }
    return done_int(call, 0);
}

SyscallResult text_file_read_int(const SyscallArgs& call) {
    // This default is what a bad handle or the end of the file gives, since next_field then leaves
    // field alone.
    std::string field = "0";
    if (TextFile* f = find_file(call, "text_file_read_int")) {
        next_field(*f, field);
    }
    return done_int(call, decimal_value(field));
}

SyscallResult text_file_read_string(const SyscallArgs& call) {
    std::string field;
    if (TextFile* f = find_file(call, "text_file_read_string")) {
        next_field(*f, field);
    }
    // Quotes come off after the split at commas, so a comma between quotes still ends the field.
    return done_text(call, unquote(field));
}

SyscallResult text_file_read_line(const SyscallArgs& call) {
    std::string line;
    if (TextFile* f = find_file(call, "text_file_read_line")) {
        // The rest of a partly read line comes first: after text_file_read_int on "1,2,3" this
        // gives "2,3". The end of the file gives the same empty text as a blank line.
        if (!f->line.empty()) {
            line = std::move(f->line);
            // A moved-from string has no guaranteed content, and next_field tests this one for
            // being empty.
            f->line.clear();
        } else {
            read_prepared_line(*f, line);
        }
    }
    return done_text(call, line);
}

// No entry asks for control_transfer, so the dispatcher clears the arguments of these calls.
constexpr SyscallRegistration kCalls[] = {
    {"text_file_create", text_file_create},       {"text_file_write_line", text_file_write_line},
    {"text_file_open", text_file_open},           {"text_file_close", text_file_close},
    {"text_file_read_int", text_file_read_int},   {"text_file_read_string", text_file_read_string},
    {"text_file_read_line", text_file_read_line},
};

} // namespace

void register_text_file_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
