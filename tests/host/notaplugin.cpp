// A shared library without the plug-in factory function, for the host's loader to refuse.
extern "C" __attribute__((visibility("default"))) int ktHostNotAPlugIn()
{
    return 1;
}
