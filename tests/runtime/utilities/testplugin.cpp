// A loadable module with one plug-in factory function.
#include "corefoundation.h"
#include "testinstance.h"

extern "C" __attribute__((visibility("default"))) void* kt_test_factory(CFAllocatorRef, CFUUIDRef)
{
    return static_cast<IUnknown*>(new TestInstance(TestInstanceBehaviour{}));
}
