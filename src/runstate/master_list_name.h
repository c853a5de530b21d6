#ifndef OQLST_RUNSTATE_MASTER_LIST_NAME_H_
#define OQLST_RUNSTATE_MASTER_LIST_NAME_H_

namespace oqlst {

// The master list, created in the home directory at the start of the run.
inline constexpr char kMasterListName[] = "master.lst";
// The base name its other names are made of (see list_names.h).
inline constexpr char kMasterListBaseName[] = "MASTER";

}  // namespace oqlst

#endif  // OQLST_RUNSTATE_MASTER_LIST_NAME_H_
