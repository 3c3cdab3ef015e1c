#pragma once
// The voice edit add-on's embedded pictures, decoded into an image registry.

#include "imageregistry.h"

class CVoiceEditImages : public NS_Utilities::CImageRegistry {
public:
    CVoiceEditImages();
};
