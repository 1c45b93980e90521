#pragma once

namespace zorvia {

// A visitor for std::visit made of one lambda per alternative of the variant.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace zorvia
