#include "prefix_code.hpp"

#include <algorithm>
#include <numeric>

namespace pemo::art {

namespace {

struct Node {
  std::uint64_t weight = 0;
  int symbol = -1;  // a leaf's symbol; -1 for an inner node
  int left = -1;
  int right = -1;
};

// Depth of every leaf of an optimal tree over the used symbols (two-queue Huffman).
std::vector<std::uint8_t> tree_depths(const std::vector<std::uint64_t>& weights) {
  std::vector<Node> nodes;
  for (std::size_t s = 0; s < weights.size(); ++s) {
    if (weights[s] > 0) nodes.push_back({weights[s], static_cast<int>(s)});
  }
  std::vector<std::uint8_t> depth(weights.size(), 0);
  if (nodes.size() == 1) {
    depth[static_cast<std::size_t>(nodes[0].symbol)] = 1;
    return depth;
  }
  std::ranges::stable_sort(nodes, [](const Node& a, const Node& b) { return a.weight < b.weight; });
  const std::size_t leaves = nodes.size();
  std::size_t next_leaf = 0;
  std::size_t next_inner = leaves;
  const auto take = [&]() {
    const bool leaf =
        next_leaf < leaves && (next_inner >= nodes.size() || nodes[next_leaf].weight <= nodes[next_inner].weight);
    return static_cast<int>(leaf ? next_leaf++ : next_inner++);
  };
  while (nodes.size() < 2 * leaves - 1) {
    const int a = take();
    const int b = take();
    nodes.push_back({nodes[static_cast<std::size_t>(a)].weight + nodes[static_cast<std::size_t>(b)].weight, -1, a, b});
  }
  std::vector<std::pair<int, std::uint8_t>> stack{{static_cast<int>(nodes.size()) - 1, 0}};
  while (!stack.empty()) {
    const auto [index, d] = stack.back();
    stack.pop_back();
    const Node& n = nodes[static_cast<std::size_t>(index)];
    if (n.left < 0) {
      depth[static_cast<std::size_t>(n.symbol)] = std::max<std::uint8_t>(d, 1);
      continue;
    }
    stack.push_back({n.left, static_cast<std::uint8_t>(d + 1)});
    stack.push_back({n.right, static_cast<std::uint8_t>(d + 1)});
  }
  return depth;
}

std::uint16_t reverse_bits(std::uint16_t code, int length) {
  std::uint16_t out = 0;
  for (int i = 0; i < length; ++i) out = static_cast<std::uint16_t>((out << 1) | ((code >> i) & 1));
  return out;
}

// Canonical codes: shorter codes first, then by symbol, as the decoder rebuilds them.
std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
  std::vector<int> per_length(16, 0);
  for (const auto l : lengths) ++per_length[l];
  per_length[0] = 0;
  std::vector<int> next(16, 0);
  int code = 0;
  for (int l = 1; l < 16; ++l) {
    code = (code + per_length[static_cast<std::size_t>(l - 1)]) << 1;
    next[static_cast<std::size_t>(l)] = code;
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int l = lengths[s];
    if (l > 0) codes[s] = reverse_bits(static_cast<std::uint16_t>(next[static_cast<std::size_t>(l)]++), l);
  }
  return codes;
}

}  // namespace

PrefixCode build_prefix_code(const std::vector<std::uint32_t>& counts, int max_length) {
  PrefixCode out;
  out.used_symbols = static_cast<int>(std::ranges::count_if(counts, [](std::uint32_t c) { return c > 0; }));
  if (out.used_symbols == 0) {
    out.lengths.assign(counts.size(), 0);
    out.codes.assign(counts.size(), 0);
    return out;
  }
  // Too deep a tree: raise the rarest counts until it fits (each round doubles the floor).
  for (std::uint64_t floor = 1;; floor *= 2) {
    std::vector<std::uint64_t> weights(counts.size(), 0);
    for (std::size_t s = 0; s < counts.size(); ++s) {
      if (counts[s] > 0) weights[s] = std::max<std::uint64_t>(counts[s], floor);
    }
    out.lengths = tree_depths(weights);
    if (*std::ranges::max_element(out.lengths) <= max_length) break;
  }
  out.codes = canonical_codes(out.lengths);
  return out;
}

}  // namespace pemo::art
