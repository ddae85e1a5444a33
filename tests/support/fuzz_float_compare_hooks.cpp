// g++'s comparison tracing (-fsanitize-coverage=trace-cmp) also reports floating-point
// comparisons, for which clang's libFuzzer runtime has no hooks: they are taken and ignored here,
// so the engine learns from the integer and text comparisons only.
extern "C" {
void __sanitizer_cov_trace_cmpf(float /*a*/, float /*b*/) {}
void __sanitizer_cov_trace_cmpd(double /*a*/, double /*b*/) {}
}
