// The calling thread's floating-point control state on x86: the x87 control
// word and the SSE control/status register. The library must leave both
// exactly as the caller set them.
#ifndef TOVRAK3_MATH_FP_CONTROL_H
#define TOVRAK3_MATH_FP_CONTROL_H

#include <cstdint>
#if defined(_WIN32)
#include <float.h>
#endif

namespace fp_control {

struct State {
    uint16_t x87ControlWord;
    uint32_t mxcsr;
};

inline State current() {
    State state{0, 0};
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fnstcw %0" : "=m"(state.x87ControlWord));
    __asm__ volatile("stmxcsr %0" : "=m"(state.mxcsr));
#endif
    return state;
}

// Exception flags (MXCSR bits 0 to 5) are status, not modes: a call may
// raise them (an infinity from a zero normValue). Control bits only.
constexpr uint32_t kMxcsrControlBits = 0xffc0;

inline bool sameModes(const State& a, const State& b) {
    return a.x87ControlWord == b.x87ControlWord &&
           (a.mxcsr & kMxcsrControlBits) == (b.mxcsr & kMxcsrControlBits);
}

// Precision control, bits 8 and 9 of the x87 control word.
inline int x87PrecisionBits(const State& state) {
    switch ((state.x87ControlWord >> 8) & 3) {
        case 0: return 24;
        case 2: return 53;
        case 3: return 64;
        default: return 0;
    }
}

// Sets the x87 precision control as a host built with Microsoft's compiler
// runs (53 bits). On 32-bit Windows that is _controlfp(_PC_53, _MCW_PC); on
// x64 _controlfp leaves the precision alone, and Linux has no _controlfp, so
// there the control word is set directly.
inline void setX87Precision53() {
#if defined(__x86_64__) || (defined(__i386__) && !defined(_WIN32))
    uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    word = static_cast<uint16_t>((word & ~0x0300u) | 0x0200u);
    __asm__ volatile("fldcw %0" : : "m"(word));
#elif defined(_WIN32)
    _controlfp(_PC_53, _MCW_PC);
#endif
}

// Puts back a control state taken with current().
inline void restore(const State& state) {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fldcw %0" : : "m"(state.x87ControlWord));
    __asm__ volatile("ldmxcsr %0" : : "m"(state.mxcsr));
#else
    (void)state;
#endif
}

}  // namespace fp_control

#endif
