// The calling thread's floating-point control state on x86: the x87 control
// word and the SSE control/status register. The library must leave both
// exactly as the caller set them.
#ifndef TOVRAK3_MATH_FP_CONTROL_H
#define TOVRAK3_MATH_FP_CONTROL_H

#include <cstdint>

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

}  // namespace fp_control

#endif
