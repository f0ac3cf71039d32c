#pragma once
// Output names of the batch tools in folder mode. A name that is taken is
// numbered "%s(%d)%s" (the name without its last extension, 2, 3, ..., the
// target extension) until nothing of that name exists; a tool never writes over
// an existing file in folder mode.

#include <functional>
#include <string>
#include <string_view>

namespace rz {

using NameTakenTest = std::function<bool(const std::string&)>;

// `candidate` when it is free, else the first free numbered name.
std::string chooseToolOutputName(const std::string& candidate, std::string_view extension,
                                 const NameTakenTest& taken);

// The same with the file system's answer (anything by that name, a folder too,
// takes the name).
std::string chooseToolOutputName(const std::string& candidate, std::string_view extension);

// Jobs whose output names could collide share a key: the folder they land in and
// the candidate's name without its last extension and without every trailing
// "(n)", letters folded to lower case. Jobs with different keys can never take
// each other's names, so they may be written at the same time.
std::string toolNameCollisionKey(const std::string& candidate);

// `path` without the extension of its last component ("a/b.c/d.x.png" ->
// "a/b.c/d.x"; a name without a dot stays whole).
std::string withoutLastExtension(std::string_view path);

}  // namespace rz
