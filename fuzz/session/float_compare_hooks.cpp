// g++'s trace-cmp coverage also reports comparisons of floating-point values,
// which libFuzzer's runtime does not take; they carry no guidance here.
extern "C" {
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
