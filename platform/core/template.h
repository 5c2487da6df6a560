// Templates: object trees kept out of the game and copied into it on demand.
#pragma once

#include <memory>
#include <string>

#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace td {

class Template final : public Tracked {
 public:
  Template(std::string name, std::unique_ptr<Object> root) : name_(std::move(name)), root_(std::move(root)) {}
  const std::string& name() const { return name_; }
  Object& root() const { return *root_; }

 private:
  std::string name_;
  std::unique_ptr<Object> root_;
};

using TemplateRef = Handle<Template>;

}  // namespace td
