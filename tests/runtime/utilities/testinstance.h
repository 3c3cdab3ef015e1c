/*
 * The behaviour given at construction decides what QueryInterface and Initialise answer, and
 * Initialise keeps the two ids it receives for a test to read. An instance starts with one
 * reference, which belongs to its creator. It deletes itself when the last reference is released,
 * so it has to be created with new.
 */
#pragma once
// A plug-in instance for CreateIUnknown: answers the initialising interface as told and counts
// its references.

#include "utilities.h"

#include <cstring>

struct TestInstanceBehaviour {
    HRESULT queryResult = 0;
    // False together with a queryResult of 0 reports success but leaves the caller's pointer null.
    bool giveInterface = true;
    HRESULT initialiseResult = 0;
};

class TestInstance final : public IInstanceInitialise {
public:
    explicit TestInstance(TestInstanceBehaviour b) : behaviour(b) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (std::memcmp(&iid, &kIInstanceInitialiseId, sizeof iid) != 0)
            return static_cast<HRESULT>(0x80000004u);
        if (behaviour.queryResult == 0 && behaviour.giveInterface) {
            *object = static_cast<IInstanceInitialise*>(this);
            // The caller gets a reference of its own with the pointer and has to release it.
            AddRef();
        }
        return behaviour.queryResult;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        // Kept in a local variable, because the member is gone once the object has deleted itself.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Initialise(Z_GUID factory, Z_GUID type) override
    {
        factoryId = factory;
        typeId = type;
        return behaviour.initialiseResult;
    }

    TestInstanceBehaviour behaviour;
    ULONG references = 1;
    Z_GUID factoryId;
    Z_GUID typeId;
};
