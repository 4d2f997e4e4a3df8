// Random numbers, trigonometry in degrees and integer helpers.
#include "base/text_format.h"
#include "vm/call_args.h"
#include "vm/general_calls.h"
#include "vm/random.h"
#include "vm/vm.h"

#include <cmath>
#include <cstdlib>

namespace tovrel {
namespace {

// Gives scripts random numbers, trigonometry in degrees and integer minimum, maximum and absolute
// value. Each call reads its arguments from position 1 and hands back one value, through done_int
// for integers or a direct push for floats. The two random calls advance the same generator state
// in the VM, so each draw shifts what the other returns next.
constexpr double kRadiansPerDegree = 0.017453292519444445;

SyscallResult rand_int(const SyscallArgs& call) {
    int32_t n = int_arg(call, 1);
    // Zero must leave before the remainder below, since dividing by it is undefined; the script
    // gets 0 and no number is drawn.
    if (n == 0) {
        report(call.vm, sjis_text("乱数の種に０が指定されました。"));
        return done_int(call, 0);
    }
    return done_int(call, next_random(call.vm.general) % n);
}

SyscallResult rand_float(const SyscallArgs& call) {
    int32_t r;
    // Redrawing the top value keeps the result below 1: the largest is 32766 / 32767. One call can
    // therefore advance the generator more than once.
    do {
        r = next_random(call.vm.general);
    } while (r == kRandomMax);
    call.push(float_value(static_cast<float>(r / 32767.0)));
    return SyscallResult::Done;
}

template <double (*F)(double)> SyscallResult trig(const SyscallArgs& call) {
    double angle = static_cast<double>(float_arg(call, 1)) * kRadiansPerDegree;
    call.push(float_value(static_cast<float>(F(angle))));
    return SyscallResult::Done;
}

SyscallResult int_max(const SyscallArgs& call) {
    int32_t a = int_arg(call, 1);
    int32_t b = int_arg(call, 2);
    return done_int(call, a > b ? a : b);
}

SyscallResult int_min(const SyscallArgs& call) {
    int32_t a = int_arg(call, 1);
    int32_t b = int_arg(call, 2);
    return done_int(call, a < b ? a : b);
}

SyscallResult int_abs(const SyscallArgs& call) {
    // The most negative integer has no positive counterpart and stays as it is.
    uint32_t a = static_cast<uint32_t>(int_arg(call, 1));
    // Negating as unsigned wraps, where negating the most negative int32_t would overflow: 0u -
    // 0x80000000 is 0x80000000 again.
    return done_int(call, static_cast<int32_t>(static_cast<int32_t>(a) < 0 ? 0u - a : a));
}

constexpr SyscallRegistration kCalls[] = {
    {"rand_int", rand_int},       {"rand_float", rand_float},   {"math_sin", trig<std::sin>},
    {"math_cos", trig<std::cos>}, {"math_tan", trig<std::tan>}, {"int_max", int_max},
    {"int_min", int_min},         {"int_abs", int_abs},
};

} // namespace

void register_math_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
