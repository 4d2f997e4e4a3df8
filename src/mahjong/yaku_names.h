// The yaku names; the index is the value the scripts receive.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovrel::mahjong {

// Numbers the yaku from 0 to 61 and gives each its display name at the same index in kYakuNames.
// The enumerators carry no explicit values, so their order alone ties a yaku to its name and to
// the number seen by scripts. Inserting or moving one shifts those after it and requires the same
// change in the names.
enum Yaku : int32_t {
    kSonota,
    kTenho,
    kChiho,
    kRenho,
    kChuren,
    kRyuiso,
    kDaisharin,
    kTsuiso,
    kDaisangen,
    kHyakumangoku,
    kSukantsu,
    kSurenko,
    kChinroto,
    kDaisushi,
    kShosushi,
    kSuankoTanki,
    kSuanko,
    kKokushi,
    kChinitsu,
    kHonitsu,
    kHonroto,
    kRyanpeiko,
    kJunchan,
    kSankantsu,
    kShosangen,
    kSananko,
    kSanrenko,
    kToitoi,
    kChitoitsu,
    kIttsu,
    kSanshokuDoko,
    kSanshokuDojun,
    kChanta,
    kDoubleRiichi,
    kHaitei,
    kRinshan,
    kTanyao,
    kPinfu,
    kIipeiko,
    kRiichi,
    kIppatsu,
    kTsumo,
    kDoubleEast,
    kDoubleSouth,
    kDoubleWest,
    kDoubleNorth,
    kEast,
    kSouth,
    kWest,
    kNorth,
    kWhite,
    kGreen,
    kRed,
    kDoraDora,
    kDora3,
    kDora4,
    kDora5,
    kDora6,
    kDora7,
    kDora8,
    kDoraBomb,
    // Stands last, after the dora bomb at 60, and pairs with the plain name "ドラ".
    kDora1
};

// UTF-8 here; the runtime's texts are Shift-JIS.
inline constexpr std::array<std::string_view, 62> kYakuNames = {
    "その他",   "天和",         "地和",     "人和",     "九連宝燈", "緑一色",     "大車輪",
    "字一色",   "大三元",       "百万石",   "四槓子",   "四連刻",   "清老頭",     "大四喜",
    "小四喜",   "四暗刻単騎",   "四暗刻",   "国士無双", "清一色",   "混一色",     "混老頭",
    "二盃口",   "ジュンチャン", "三槓子",   "小三元",   "三暗刻",   "三連刻",     "対々和",
    "七対子",   "一気通貫",     "三色同刻", "三色同順", "チャンタ", "ダブル立直", "ハイテイ",
    "嶺上開花", "タンヤオ",     "平和",     "一盃口",   "立直",     "一発",       "自摸",
    "ダブ東",   "ダブ南",       "ダブ西",   "ダブ北",   "東",       "南",         "西",
    "北",       "白",           "発",       "中",       "ドラドラ", "ドラ３",     "ドラ４",
    "ドラ５",   "ドラ６",       "ドラ７",   "ドラ８",   "ドラ爆",   "ドラ"};
// Catches an enumerator added or removed before the last one. Two swapped entries keep the value
// 61, so their order has to be compared by hand.
static_assert(kDora1 == 61);

} // namespace tovrel::mahjong
