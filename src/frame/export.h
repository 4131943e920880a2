// The mark that puts a function into the library's exported C interface.
#ifndef VORN_FRAME_EXPORT_H
#define VORN_FRAME_EXPORT_H

#define VORN_API extern "C" __attribute__((visibility("default")))

#endif
