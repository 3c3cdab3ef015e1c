#pragma once
// The voice edit add-on's pictures in an image registry that joins the default registry for the
// life of the object, as the add-on's initialisation does it.

#include "voiceeditimages.h"

class TVoiceEditPictures : public CVoiceEditImages {
public:
    TVoiceEditPictures() { defaultRegistry()->addRegistry(this); }
};
