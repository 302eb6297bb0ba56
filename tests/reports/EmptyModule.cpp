// A library named as the print module but without its entry points.

extern "C" __attribute__((visibility("default"))) int NieJeTlacovyModul()
{
    return 1;
}
