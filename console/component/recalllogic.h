#pragma once
// The host's total recall: uploads and downloads the instrument's features with bulk messages.
// For now it only knows the synth memory it will work on.

class CSynthMemory;

class RecallLogic {
public:
    RecallLogic() = default;
    virtual ~RecallLogic() = default;
    RecallLogic(const RecallLogic&) = delete;
    RecallLogic& operator=(const RecallLogic&) = delete;

    void initialise(CSynthMemory* memory) { m_memory = memory; }
    CSynthMemory* memory() const { return m_memory; }

private:
    CSynthMemory* m_memory = nullptr;
};
