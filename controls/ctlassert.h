// The controls' own check: a failed one stops the program the way the
// run-time library's standard assertion does, in every build (a release
// build's NDEBUG must not turn a missing record into a null dereference).
#pragma once

// Writes "Assertion failed: <expression>, file <file>, line <line>" and
// "Abnormal program termination" to the standard error stream and ends the
// program with exit code 3.
[[noreturn]] void ControlAssertFailed(const char* pszExpression, const char* pszFile, int iLine);

#define CONTROL_ASSERT(expr) ((expr) ? (void)0 : ControlAssertFailed(#expr, __FILE__, __LINE__))
