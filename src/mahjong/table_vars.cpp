/*
 * Describes how script variables map onto the fields of TableVars. Each row holds a full script
 * name, the byte offset of the field, its number of entries and whether it is a result. The
 * variable bridge walks these rows in both directions, finds the script variable by name and
 * reaches the field through table_var_data. A variable therefore needs both a field in TableVars
 * and a row here to be exchanged.
 */
#include "mahjong/table_vars.h"

namespace tovrel::mahjong {
namespace {

// Row for a single integer. Capacity 0 marks it as a scalar, which the bridge copies as one value;
// an array of one entry would have capacity 1 and so stays distinct. offsetof relies on TableVars
// remaining a standard-layout struct.
#define INT_VAR(name, field, result)                                                               \
    { name, offsetof(TableVars, field), 0, result }
// Row for an array, with the capacity taken from the field itself: my_pre_te occupies 56 bytes,
// and 56 / 4 gives 14. Resizing a field thus adjusts its exchange limit. The fields must stay
// int32_t, since table_var_data hands them out as such.
#define ARRAY_VAR(name, field, result)                                                             \
    {                                                                                              \
        name, offsetof(TableVars, field),                                                          \
            static_cast<int32_t>(sizeof(TableVars::field) / sizeof(int32_t)), result               \
    }

// The first character of a name selects the script table: "#kuitan@CONFIG" is looked up among the
// eternals, while "@M_dora#@GLOBAL" goes to the globals despite its inner '#'. A row's position
// also selects its lookup hint, so the order must stay constant while the program runs. The rows
// marked true are skipped on import, which keeps script values from overwriting the engine's last
// result.
constexpr TableVarLayout kLayouts[] = {
    INT_VAR("@M_my_score@GLOBAL", my_score, false),
    ARRAY_VAR("@M_my_pre_te#@GLOBAL", my_pre_te, false),
    ARRAY_VAR("@M_my_naki_flag#@GLOBAL", my_naki_flag, false),
    ARRAY_VAR("@M_my_naki_flag2#@GLOBAL", my_naki_flag2, false),
    ARRAY_VAR("@M_my_sute#@GLOBAL", my_sute, false),
    INT_VAR("@M_my_is_reach@GLOBAL", my_is_reach, false),
    INT_VAR("@M_my_reach_cyokugo@GLOBAL", my_reach_cyokugo, false),
    INT_VAR("@M_my_kaze@GLOBAL", my_kaze, false),
    INT_VAR("@M_my_luck@GLOBAL", my_luck, false),
    INT_VAR("@M_my_unluck@GLOBAL", my_unluck, false),
    ARRAY_VAR("@M_reach_sel_stat#@GLOBAL", reach_sel_stat, false),
    INT_VAR("@M_maj_mode@GLOBAL", maj_mode, false),
    INT_VAR("@M_tatioya@GLOBAL", tatioya, false),
    INT_VAR("@M_ba_kaze@GLOBAL", ba_kaze, false),
    INT_VAR("@M_ba_mawari@GLOBAL", ba_mawari, false),
    INT_VAR("@M_kan_kazu@GLOBAL", kan_kazu, false),
    INT_VAR("@M_ba_100ten@GLOBAL", ba_100ten, false),
    INT_VAR("@M_ba_1000ten@GLOBAL", ba_1000ten, false),
    ARRAY_VAR("@M_dora#@GLOBAL", dora, false),
    ARRAY_VAR("@M_dora_ura#@GLOBAL", dora_ura, false),
    INT_VAR("@M_pi_tumo_nokori@GLOBAL", pi_tumo_nokori, false),
    INT_VAR("@M_last_sute@GLOBAL", last_sute, false),
    INT_VAR("@M_last_sute_pl@GLOBAL", last_sute_pl, false),
    ARRAY_VAR("@M_com_pre_te#@GLOBAL", com_pre_te, false),
    ARRAY_VAR("@M_com_naki_flag#@GLOBAL", com_naki_flag, false),
    ARRAY_VAR("@M_com_naki_flag2#@GLOBAL", com_naki_flag2, false),
    ARRAY_VAR("@M_com_sute#@GLOBAL", com_sute, false),
    ARRAY_VAR("@M_com_score#@GLOBAL", com_score, false),
    ARRAY_VAR("@M_com_kaze#@GLOBAL", com_kaze, false),
    ARRAY_VAR("@M_com_is_reach#@GLOBAL", com_is_reach, false),
    ARRAY_VAR("@M_com_reach_cyokugo#@GLOBAL", com_reach_cyokugo, false),
    ARRAY_VAR("@M_com_end#@GLOBAL", com_end, false),
    ARRAY_VAR("@M_com_endnaki#@GLOBAL", com_endnaki, false),
    ARRAY_VAR("@M_com_end2#@GLOBAL", com_end2, false),
    ARRAY_VAR("@M_com_endnaki2#@GLOBAL", com_endnaki2, false),
    ARRAY_VAR("@M_com_do_reach#@GLOBAL", com_do_reach, false),
    ARRAY_VAR("@M_com_do_naki#@GLOBAL", com_do_naki, false),
    ARRAY_VAR("@M_com_te_susunda#@GLOBAL", com_te_susunda, false),
    ARRAY_VAR("@M_com_is_tenpai#@GLOBAL", com_is_tenpai, false),
    INT_VAR("@M_com_yuusen@GLOBAL", com_yuusen, false),
    ARRAY_VAR("@com_id#@GLOBAL", com_id, false),
    ARRAY_VAR("@com_lvl#@GLOBAL", com_lvl, false),
    ARRAY_VAR("@com_tuyosa#@GLOBAL", com_tuyosa, false),
    ARRAY_VAR("@com_luck#@GLOBAL", com_luck, false),
    ARRAY_VAR("@com_unluck#@GLOBAL", com_unluck, false),
    ARRAY_VAR("@ply_luck_seed#@GLOBAL", ply_luck_seed, false),
    ARRAY_VAR("@ply_unluck_seed#@GLOBAL", ply_unluck_seed, false),
    INT_VAR("@O_is_tumo@GLOBAL", is_tumo, false),
    INT_VAR("@O_is_tenho@GLOBAL", is_tenho, false),
    INT_VAR("@O_is_haitei@GLOBAL", is_haitei, false),
    INT_VAR("@O_is_kan_cyokugo@GLOBAL", is_kan_cyokugo, false),
    INT_VAR("@O_is_tumo_not_wait@GLOBAL", is_tumo_not_wait, false),
    INT_VAR("@O_is_quit@GLOBAL", is_quit, false),
    INT_VAR("@O_winner@GLOBAL", winner, false),
    INT_VAR("@O_is_kandora_akero@GLOBAL", is_kandora_akero, false),
    INT_VAR("#kuitan@CONFIG", kuitan, false),
    INT_VAR("#tumopin@CONFIG", tumopin, false),
    INT_VAR("#uradora@CONFIG", uradora, false),
    INT_VAR("#kandora@CONFIG", kandora, false),
    INT_VAR("#akau@CONFIG", akau, false),
    INT_VAR("#dobon@CONFIG", dobon, false),
    INT_VAR("#tonnan@CONFIG", tonnan, false),
    INT_VAR("#syairi@CONFIG", syairi, false),
    INT_VAR("#oyanagare@CONFIG", oyanagare, false),
    INT_VAR("@ConEn@GLOBAL", con_en, false),
    INT_VAR("@InSuv@GLOBAL", in_suv, false),
    ARRAY_VAR("@M_yaku_no#@GLOBAL", yaku_no, true),
    ARRAY_VAR("@M_yaku_han#@GLOBAL", yaku_han, true),
    INT_VAR("@M_yaku_fu_total@GLOBAL", yaku_fu_total, true),
    INT_VAR("@M_yaku_han_total@GLOBAL", yaku_han_total, true),
    INT_VAR("@M_yaku_man_total@GLOBAL", yaku_man_total, true),
    INT_VAR("@M_yaku_score@GLOBAL", yaku_score, true),
    INT_VAR("@M_yaku_score_ko@GLOBAL", yaku_score_ko, true),
    INT_VAR("@M_yaku_score_oya@GLOBAL", yaku_score_oya, true),
    INT_VAR("@M_yaku_is_tumo@GLOBAL", yaku_is_tumo, true),
    INT_VAR("@M_yaku_is_reach@GLOBAL", yaku_is_reach, true),
    INT_VAR("@M_yaku_my_kaze@GLOBAL", yaku_my_kaze, true),
};

#undef INT_VAR
#undef ARRAY_VAR

} // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run,
// and its size also determines how large the bridge makes the hint buffer.
std::span<const TableVarLayout> table_var_layouts() {
    return kLayouts;
}

} // namespace tovrel::mahjong
