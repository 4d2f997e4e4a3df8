/*
 * Exposes the mahjong engine to the scripts as system calls. A constant table pairs each call name
 * with an instantiation of run, which prepares the engine from the VM, passes control to a small
 * work function and hands its integer back to the script. The work functions check player and
 * computer numbers through Args and leave the rules of the game to the engine. The wall and the
 * last evaluation live in the Mahjong object between calls, so a wall must be built before tiles
 * are drawn, and a hand evaluated before its result is exported.
 */
#include "mahjong/mahjong_calls.h"

#include "base/text_format.h"
#include "mahjong/com_players.h"
#include "mahjong/completion.h"
#include "mahjong/draw_game.h"
#include "mahjong/evaluation.h"
#include "mahjong/hand.h"
#include "mahjong/luck_dealer.h"
#include "mahjong/variable_bridge.h"
#include "vm/call_args.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

using mahjong::Mahjong;
using mahjong::TableVars;

// The call's arguments at positions 1 to 3, with the call name and the VM kept beside them so that
// a failed range check can report which call was at fault.
struct Args {
    const char* name;
    int32_t a1, a2, a3;
    Vm& vm;

    // The player argument, or -1 after a report when it is not 0-3.
    int32_t player() const {
        if (mahjong::is_player(a1)) {
            return a1;
        }
        report(vm, sjis_format("%s : プレイヤーの番号[%d]が範囲外です", name, a1));
        return -1;
    }
    // Gives the computer number, or -1 after a report. The upper bound comes from the table
    // variables, so this is only meaningful once import_table has run for the current call.
    int32_t com(const TableVars& v) const {
        if (a1 >= 0 && a1 < mahjong::com_count(v)) {
            return a1;
        }
        report(vm, sjis_format("%s : コンピュータの番号[%d]が範囲外です", name, a1));
        return -1;
    }
};

using Work = int32_t (*)(Mahjong& mj, const Args& a);

// Wraps a work function in the steps that the calls share. Name and W are template parameters, so
// each pair becomes a plain function without captured state that fits into the registration table.
template <const char* Name, Work W> SyscallResult run(const SyscallArgs& call) {
    Vm& vm = call.vm;
    // Without an engine the call answers 0 and touches no variables.
    if (!vm.mahjong) {
        return done_int(call, 0);
    }
    Mahjong& mj = *vm.mahjong;
    // Shuffles and script random numbers advance one sequence, so a change in how many random
    // steps a call takes also shifts the numbers that the scripts get next.
    mj.random_state = &vm.general.random_state;
    mj.difficulty = vm.general.hooks.difficulty ? vm.general.hooks.difficulty() : 0;
    Args a{Name, int_arg(call, 1), int_arg(call, 2), int_arg(call, 3), vm};
    mahjong::import_table(vm, mj);
    int32_t result = W(mj, a);
    // Carries the changes of the work function to the scripts; it also runs when the argument was
    // rejected.
    mahjong::export_table(vm, mj);
    return done_int(call, result);
}

int32_t build_wall(Mahjong& mj, const Args&) {
    mahjong::Rng rng = mj.rng();
    int32_t mode = mj.vars.maj_mode;
    mahjong::build_wall(mj.wall, mode, rng);
    // The count of draws left is separate from the wall's size. With four players, 136 tiles less
    // 52 dealt and 14 set aside give 70; with three, 108 less 39 and 14 give 55; mode 2 uses a
    // fixed 40.
    mj.vars.pi_tumo_nokori = mode == 2 ? 40 : (mode == 3 ? 55 : 70);
    return 0;
}

int32_t set_seats(Mahjong& mj, const Args&) {
    mahjong::set_seats(mj.vars);
    return 0;
}

// Deals 13 tiles to the human player and marks the 14th slot empty before sorting. draw_tile
// passes over reserved tiles, so those planted for a computer player stay in the wall.
int32_t deal_player(Mahjong& mj, const Args&) {
    mahjong::HandRef h = mahjong::hand_of(mj.vars, mahjong::kHuman);
    for (int32_t s = 0; s < 13; ++s) {
        h.tiles[s] = mahjong::draw_tile(mj.wall);
    }
    h.tiles[13] = mahjong::kEmptySlot;
    mahjong::sort_concealed(h);
    return 0;
}

int32_t sort_hand(Mahjong& mj, const Args& a) {
    int32_t p = a.player();
    if (p >= 0) {
        mahjong::sort_concealed(mahjong::hand_of(mj.vars, p));
    }
    return 0;
}

int32_t draw(Mahjong& mj, const Args&) {
    return mahjong::draw_tile(mj.wall);
}

// The code is not checked here: the wall ignores one that is no tile, as well as a return when
// nothing has been drawn. The script gets 0 in either case.
int32_t return_tile(Mahjong& mj, const Args& a) {
    mahjong::Rng rng = mj.rng();
    mahjong::return_tile(mj.wall, a.a1, rng);
    return 0;
}

int32_t flip_dora(Mahjong& mj, const Args&) {
    mahjong::flip_dora(mj);
    return 0;
}

int32_t pon(Mahjong& mj, const Args& a) {
    int32_t p = a.player();
    if (p >= 0) {
        mahjong::make_pon(mj.vars, p, a.a2);
    }
    return 0;
}

int32_t chi(Mahjong& mj, const Args& a) {
    int32_t p = a.player();
    if (p >= 0) {
        mahjong::make_chi(mj.vars, p, a.a2, a.a3);
    }
    return 0;
}

int32_t kan(Mahjong& mj, const Args& a) {
    int32_t p = a.player();
    return p >= 0 ? mahjong::make_kan(mj.vars, p, a.a2) : 0;
}

int32_t check_riichi(Mahjong& mj, const Args&) {
    return mahjong::check_riichi(mj.vars);
}

int32_t check_kan(Mahjong& mj, const Args& a) {
    return mahjong::check_kan(mj.vars, a.a1);
}

// Evaluates the human hand without storing the outcome in mj.result, so a later maj_export_result
// still writes what the last maj_evaluate found.
int32_t check_win(Mahjong& mj, const Args&) {
    return mahjong::evaluate_player(mj.vars, mahjong::kHuman).total > 0 ? 1 : 0;
}

// A result of 0 means either no waits or a rejected player number.
int32_t count_waits(Mahjong& mj, const Args& a) {
    int32_t p = a.player();
    if (p < 0) {
        return 0;
    }
    mahjong::HandRef h = mahjong::hand_of(mj.vars, p);
    return mahjong::hand_waits(h.tiles, h.melds).n;
}

// Compares the waits of the hand with the player's own discards, over all 40 entries of that
// player's discard list.
int32_t is_furiten(Mahjong& mj, const Args& a) {
    int32_t p = a.player();
    if (p < 0) {
        return 0;
    }
    mahjong::HandRef h = mahjong::hand_of(mj.vars, p);
    mahjong::Waits w = mahjong::hand_waits(h.tiles, h.melds);
    return mahjong::is_furiten(w, mahjong::discards_of(mj.vars, p), mahjong::kDiscardsPerPlayer)
               ? 1
               : 0;
}

// Keeps the full evaluation in mj.result for maj_export_result and returns only its total. A
// rejected player number leaves the earlier evaluation in place.
int32_t evaluate(Mahjong& mj, const Args& a) {
    int32_t p = a.player();
    if (p < 0) {
        return 0;
    }
    mj.result = mahjong::evaluate_player(mj.vars, p);
    return mj.result.total;
}

// Copies the kept evaluation into the result fields of the variables; the export at the end of run
// then delivers them to the scripts.
int32_t export_result(Mahjong& mj, const Args&) {
    mahjong::export_result(mj.vars, mj.result);
    return 0;
}

int32_t draw_game_payments(Mahjong& mj, const Args&) {
    return mahjong::draw_game_payments(mj.vars);
}

int32_t draw_player(Mahjong& mj, const Args&) {
    return mahjong::draw_player(mj);
}

// A rejected number gives -1, the value that draw_tile also uses for a wall with nothing left to
// draw.
int32_t draw_com(Mahjong& mj, const Args& a) {
    int32_t c = a.com(mj.vars);
    return c >= 0 ? mahjong::draw_com(mj, c) : mahjong::kListEnd;
}

// The fallback 13 is the last of the 14 hand slots, so the script receives a valid slot index even
// after a report.
int32_t com_discard_slot(Mahjong& mj, const Args& a) {
    int32_t c = a.com(mj.vars);
    return c >= 0 ? mahjong::com_discard_slot(mj, c) : 13;
}

int32_t com_try_pon(Mahjong& mj, const Args& a) {
    int32_t c = a.com(mj.vars);
    return c >= 0 ? mahjong::com_try_pon(mj, c) : 0;
}

int32_t com_try_chi(Mahjong& mj, const Args& a) {
    int32_t c = a.com(mj.vars);
    return c >= 0 ? mahjong::com_try_chi(mj, c) : 0;
}

int32_t com_make_ready(Mahjong& mj, const Args& a) {
    int32_t c = a.com(mj.vars);
    return c >= 0 ? mahjong::com_make_ready(mj, c, a.a2) : 0;
}

int32_t com_fill_hand(Mahjong& mj, const Args& a) {
    int32_t c = a.com(mj.vars);
    return c >= 0 ? mahjong::com_fill_hand(mj, c) : 0;
}

int32_t com_show_hand(Mahjong& mj, const Args& a) {
    int32_t c = a.com(mj.vars);
    if (c >= 0) {
        mahjong::show_com_hand(mj.vars, c);
    }
    return 0;
}

int32_t deal_by_luck(Mahjong& mj, const Args&) {
    mahjong::deal_by_luck(mj);
    return 0;
}

// The names as the reports give them.
constexpr char kBuildWall[] = "maj_build_wall";
constexpr char kSetSeats[] = "maj_set_seats";
constexpr char kDealPlayer[] = "maj_deal_player";
constexpr char kSortHand[] = "maj_sort_hand";
constexpr char kDraw[] = "maj_draw";
constexpr char kReturnTile[] = "maj_return_tile";
constexpr char kFlipDora[] = "maj_flip_dora";
constexpr char kPon[] = "maj_pon";
constexpr char kChi[] = "maj_chi";
constexpr char kKan[] = "maj_kan";
constexpr char kCheckRiichi[] = "maj_check_riichi";
constexpr char kCheckKan[] = "maj_check_kan";
constexpr char kCheckWin[] = "maj_check_win";
constexpr char kCountWaits[] = "maj_count_waits";
constexpr char kIsFuriten[] = "maj_is_furiten";
constexpr char kEvaluate[] = "maj_evaluate";
constexpr char kExportResult[] = "maj_export_result";
constexpr char kDrawGamePayments[] = "maj_draw_game_payments";
constexpr char kDrawPlayer[] = "maj_draw_player";
constexpr char kDrawCom[] = "maj_draw_com";
constexpr char kComDiscardSlot[] = "maj_com_discard_slot";
constexpr char kComTryPon[] = "maj_com_try_pon";
constexpr char kComTryChi[] = "maj_com_try_chi";
constexpr char kComMakeReady[] = "maj_com_make_ready";
constexpr char kComFillHand[] = "maj_com_fill_hand";
constexpr char kComShowHand[] = "maj_com_show_hand";
constexpr char kDealByLuck[] = "maj_deal_by_luck";

// The names are separate arrays because a string literal cannot be a template argument. Each one
// appears twice in its row, once for registration and once for the reports, and both must match.
constexpr SyscallRegistration kCalls[] = {
    {kBuildWall, run<kBuildWall, build_wall>},
    {kSetSeats, run<kSetSeats, set_seats>},
    {kDealPlayer, run<kDealPlayer, deal_player>},
    {kSortHand, run<kSortHand, sort_hand>},
    {kDraw, run<kDraw, draw>},
    {kReturnTile, run<kReturnTile, return_tile>},
    {kFlipDora, run<kFlipDora, flip_dora>},
    {kPon, run<kPon, pon>},
    {kChi, run<kChi, chi>},
    {kKan, run<kKan, kan>},
    {kCheckRiichi, run<kCheckRiichi, check_riichi>},
    {kCheckKan, run<kCheckKan, check_kan>},
    {kCheckWin, run<kCheckWin, check_win>},
    {kCountWaits, run<kCountWaits, count_waits>},
    {kIsFuriten, run<kIsFuriten, is_furiten>},
    {kEvaluate, run<kEvaluate, evaluate>},
    {kExportResult, run<kExportResult, export_result>},
    {kDrawGamePayments, run<kDrawGamePayments, draw_game_payments>},
    {kDrawPlayer, run<kDrawPlayer, draw_player>},
    {kDrawCom, run<kDrawCom, draw_com>},
    {kComDiscardSlot, run<kComDiscardSlot, com_discard_slot>},
    {kComTryPon, run<kComTryPon, com_try_pon>},
    {kComTryChi, run<kComTryChi, com_try_chi>},
    {kComMakeReady, run<kComMakeReady, com_make_ready>},
    {kComFillHand, run<kComFillHand, com_fill_hand>},
    {kComShowHand, run<kComShowHand, com_show_hand>},
    {kDealByLuck, run<kDealByLuck, deal_by_luck>},
};

} // namespace

void register_mahjong_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
