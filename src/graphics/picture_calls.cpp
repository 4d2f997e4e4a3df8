// The picture system calls and the page calls that make pages from pictures.
#include "graphics/call_args.h"
#include "graphics/graphics_calls.h"
#include "graphics/picture_pages.h"
#include "graphics/picture_requests.h"
#include "graphics/raster_kernels.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

Pictures& pictures_of(const SyscallArgs& call) {
    return attach_pictures(graphics_of(call), call.vm.storage);
}

SyscallResult is_pic_exist(const SyscallArgs& call) {
    return push_result(call, picture_exists(pictures_of(call), text_arg(call, 1)) ? 1 : 0);
}

// Whether a report reaches someone who can restore the file; in product mode
// reports are silent and the call goes on with 1 instead.
bool reports_are_shown(const Vm& vm) {
    return vm.debug.settings.debug_mode || vm.forced_reporting;
}

// A name that does not resolve is reported and tried again on the thread's
// next turn, never in a loop inside the call: the window stays served while
// the box is answered, and a report that returns at once cannot spin here.
SyscallResult picture_side(const SyscallArgs& call, bool width) {
    PictureLength length = picture_length(pictures_of(call), text_arg(call, 1), width);
    if (length.value) {
        return push_result(call, *length.value);
    }
    if (!reports_are_shown(call.vm)) {
        return push_result(call, 1);
    }
    report(call.vm, length.message);
    return SyscallResult::Wait;
}

SyscallResult pic_len_x(const SyscallArgs& call) {
    return picture_side(call, true);
}

SyscallResult pic_len_y(const SyscallArgs& call) {
    return picture_side(call, false);
}

SyscallResult pic_set_password(const SyscallArgs& call) {
    set_pictures_password(pictures_of(call), text_arg(call, 1));
    return push_result(call, 0);
}

SyscallResult pic_unpack(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    Page* page = page_arg(call, 1, "pic_unpack", "ページが存在しません");
    if (!page) {
        return push_result(call, 0);
    }
    UnpackPlan plan = plan_pic_unpack(pictures_of(call), text_arg(call, 2), page->is8bit);
    if (!plan.picture) {
        report(call.vm, plan.message);
        return push_result(call, 0);
    }
    PicturePage picture(*plan.picture);
    Rect s{0, 0, plan.picture->width, plan.picture->height};
    Rect d{int_arg(call, 3), int_arg(call, 4), 0, 0};
    if (clip_rect_pair(picture.page(), s, *page, d)) {
        return push_result(call, 0);
    }
    if (plan.alpha) {
        PicturePage alpha(*plan.alpha);
        alpha_copy_rect(*g.kernels, picture.page(), alpha.page(), s, *page,
                        find_page(g.pages, page->alpha), d.x, d.y, 0);
    } else {
        copy_rect(picture.page(), s, *page, d.x, d.y);
    }
    invalidate_page(g, int_arg(call, 1), d);
    return push_result(call, 0);
}

int32_t create_from_file(const SyscallArgs& call, std::string_view name, bool with_alpha) {
    Graphics& g = graphics_of(call);
    PageFromFile made =
        picture_for_new_page(pictures_of(call), name, text_arg(call, 1), with_alpha);
    if (!made.message.empty()) {
        report(call.vm, made.message);
    }
    if (!made.alpha_message.empty()) {
        report(call.vm, made.alpha_message);
    }
    int32_t handle = page_from_picture(g, made.picture);
    if (made.alpha) {
        int32_t alpha = page_from_picture(g, *made.alpha);
        Page* p = find_page(g.pages, handle);
        p->alpha = alpha;
        p->owns_alpha = true;
    }
    return handle;
}

SyscallResult page_create_file(const SyscallArgs& call) {
    return push_result(call, create_from_file(call, "page_create_file", false));
}

SyscallResult page_create_file_withalfa(const SyscallArgs& call) {
    return push_result(call, create_from_file(call, "page_create_file_withalfa", true));
}

constexpr SyscallRegistration kCalls[] = {
    {"is_pic_exist", is_pic_exist},
    {"pic_len_x", pic_len_x},
    {"pic_len_y", pic_len_y},
    {"pic_unpack", pic_unpack},
    {"pic_set_password", pic_set_password},
    {"page_create_file", page_create_file},
    {"page_create_file_withalfa", page_create_file_withalfa},
};

} // namespace

void register_picture_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
