// Which of an engine's two steps a program runs. An engine keeps its literal step, plain and
// slow, beside its fast step, both behind one interface that its clustering is given. The
// engine programs run the fast step; the <engine>_literal programs that the bench times are the
// same main.cpp built with CLUSTERING_PROGRAM_STEP_LITERAL and run the literal step, so that
// the two programs differ by the step alone. Both give the same bytes.
#pragma once

#include <type_traits>

namespace clustering {

#ifdef CLUSTERING_PROGRAM_STEP_LITERAL
inline constexpr bool ProgramStepIsLiteral = true;
#else
inline constexpr bool ProgramStepIsLiteral = false;
#endif

template <typename Literal, typename Fast>
using ProgramStep = std::conditional_t<ProgramStepIsLiteral, Literal, Fast>;

}  // namespace clustering
