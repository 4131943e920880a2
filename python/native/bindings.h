// The classes of the extension vorn._native, each added to the module by
// its own function.
#ifndef VORN_PYTHON_NATIVE_BINDINGS_H
#define VORN_PYTHON_NATIVE_BINDINGS_H

#include <pybind11/pybind11.h>

namespace vorn::python {

void bindStandardizer(pybind11::module_ &module);
void bindMatcher(pybind11::module_ &module);
void bindIndex(pybind11::module_ &module);
void bindLink(pybind11::module_ &module);
void bindLinkClusters(pybind11::module_ &module);
void bindDedupe(pybind11::module_ &module);
void bindBlocks(pybind11::module_ &module);
void bindTrain(pybind11::module_ &module);
void bindKept(pybind11::module_ &module);

}  // namespace vorn::python

#endif
