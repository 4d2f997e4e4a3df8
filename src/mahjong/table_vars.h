// The engine's working copies of the table's script variables: every mahjong
// call reads them all in, works on them and writes them all back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tovrel::mahjong {

inline constexpr int32_t kHuman = 3;
inline constexpr int32_t kDiscardsPerPlayer = 40;

struct TableVars {
    // The player.
    int32_t my_score = 0;
    int32_t my_pre_te[14] = {};
    int32_t my_naki_flag[16] = {};
    int32_t my_naki_flag2[14] = {};
    int32_t my_sute[40] = {};
    int32_t my_is_reach = 0;
    int32_t my_reach_cyokugo = 0;
    int32_t my_kaze = 0;
    int32_t my_luck = 0;
    int32_t my_unluck = 0;
    int32_t reach_sel_stat[14] = {};

    // The table.
    int32_t maj_mode = 4;
    int32_t tatioya = 0;
    int32_t ba_kaze = 0;
    int32_t ba_mawari = 0;
    int32_t kan_kazu = 0;
    int32_t ba_100ten = 0;
    int32_t ba_1000ten = 0;
    int32_t dora[12] = {};
    int32_t dora_ura[12] = {};
    int32_t pi_tumo_nokori = 0;
    int32_t last_sute = 0;
    int32_t last_sute_pl = 0;

    // The computer players, 14 hand entries and 40 discards each.
    int32_t com_pre_te[42] = {};
    int32_t com_naki_flag[56] = {};
    int32_t com_naki_flag2[48] = {};
    int32_t com_sute[128] = {};
    int32_t com_score[3] = {};
    int32_t com_kaze[3] = {};
    int32_t com_is_reach[8] = {};
    int32_t com_reach_cyokugo[3] = {};
    int32_t com_end[48] = {};
    int32_t com_endnaki[42] = {};
    int32_t com_end2[44] = {};
    int32_t com_endnaki2[42] = {};
    int32_t com_do_reach[3] = {};
    int32_t com_do_naki[4] = {};
    int32_t com_te_susunda[8] = {};
    int32_t com_is_tenpai[3] = {};
    int32_t com_yuusen = 0;
    int32_t com_id[4] = {};
    int32_t com_lvl[4] = {};
    int32_t com_tuyosa[4] = {};
    int32_t com_luck[4] = {};
    int32_t com_unluck[4] = {};
    int32_t ply_luck_seed[4] = {};
    int32_t ply_unluck_seed[8] = {};

    // The situation of the current evaluation.
    int32_t is_tumo = 0;
    int32_t is_tenho = 0;
    int32_t is_haitei = 0;
    int32_t is_kan_cyokugo = 0;
    int32_t is_tumo_not_wait = 0;
    int32_t is_quit = 0;
    int32_t winner = 0;
    int32_t is_kandora_akero = 0;

    // Rule options and switches.
    int32_t kuitan = 0;
    int32_t tumopin = 0;
    int32_t uradora = 0;
    int32_t kandora = 0;
    int32_t akau = 0;
    int32_t dobon = 0;
    int32_t tonnan = 0;
    int32_t syairi = 0;
    int32_t oyanagare = 0;
    int32_t con_en = 0;
    int32_t in_suv = 0;

    // The last result that maj_export_result wrote; exported, never imported.
    int32_t yaku_no[8] = {};
    int32_t yaku_han[8] = {};
    int32_t yaku_fu_total = 0;
    int32_t yaku_han_total = 0;
    int32_t yaku_man_total = 0;
    int32_t yaku_score = 0;
    int32_t yaku_score_ko = 0;
    int32_t yaku_score_oya = 0;
    int32_t yaku_is_tumo = 0;
    int32_t yaku_is_reach = 0;
    int32_t yaku_my_kaze = 0;
};

// One script variable: its full name, where its copy lives and how many
// entries it has (0 for an integer).
struct TableVarLayout {
    const char* name;
    size_t offset;
    int32_t capacity;
    bool result; // exported only
};

// Every variable in the fixed exchange order.
std::span<const TableVarLayout> table_var_layouts();

inline int32_t* table_var_data(TableVars& v, const TableVarLayout& layout) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&v) + layout.offset);
}

} // namespace tovrel::mahjong
