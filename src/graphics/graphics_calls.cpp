/*
 * Gathers the registrars of all graphics call families behind one function that passes each the
 * same table. A family not called here is not registered by it.
 */
#include "graphics/graphics_calls.h"

namespace tovrel {

void register_graphics_calls(SyscallTable& table) {
    register_page_calls(table);
    register_fill_calls(table);
    register_copy_calls(table);
    register_alpha_table_calls(table);
    register_scaled_copy_calls(table);
    register_sprite_calls(table);
    register_sprite_sequence_calls(table);
    register_screen_calls(table);
    register_display_calls(table);
    register_movie_calls(table);
    register_picture_calls(table);
}

} // namespace tovrel
