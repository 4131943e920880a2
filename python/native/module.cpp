// The extension vorn._native: the standardizer, matcher and index handles
// and the link, dedupe, blocking and training runs over the pipelines. The package vorn wraps them; use that.
#include <pybind11/pybind11.h>

#include "python/native/bindings.h"
#include "python/native/library_call.h"

PYBIND11_MODULE(_native, module) {
  module.doc() = "The handles of vorn over its library; the package vorn wraps them.";
  vorn::python::prepareModule(module);
  vorn::python::bindStandardizer(module);
  vorn::python::bindMatcher(module);
  vorn::python::bindIndex(module);
  vorn::python::bindLink(module);
  vorn::python::bindLinkClusters(module);
  vorn::python::bindDedupe(module);
  vorn::python::bindBlocks(module);
  vorn::python::bindTrain(module);
  vorn::python::bindKept(module);
}
