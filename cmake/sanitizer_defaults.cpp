// Linked into every program of a sanitized build, so that each reports alike however it is run.
// An allocation too large to make fails as the C library's does, with a null pointer: glibc asks
// for a table as large as a damaged era count claims, and carries on without it.
extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:allocator_may_return_null=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// glibc 2.36's newlocale loses its copy of LOCPATH, once for each locale loaded while LOCPATH is
// set, as the tests do.
const char* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\n";
}
}
