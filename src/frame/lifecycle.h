// Library start and end.
#ifndef VORN_FRAME_LIFECYCLE_H
#define VORN_FRAME_LIFECYCLE_H

namespace vorn {

// Puts the defaults into the callback table and masks the floating-point
// exceptions; nothing when the library is started already.
void startLibrary();

void endLibrary();

}  // namespace vorn

#endif
