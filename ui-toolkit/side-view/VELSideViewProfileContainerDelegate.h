/*
 * Declares the callbacks for changed profiles, separating a change in their number from a change
 * to one profile at an index. Both are pure virtual, so an implementer has to answer both.
 */
#pragma once

#include <cstdint>
#include <memory>

class VELSideViewProfile;
class VELSideViewProfileDataSource;

// Told by the app's profile data source when its profiles change.
class VELSideViewProfileContainerDelegate {
 public:
  virtual ~VELSideViewProfileContainerDelegate() = default;
  virtual void numberOfProfilesChangedForProfileDataSource(
      VELSideViewProfileDataSource& dataSource) = 0;
  virtual void profileDataSourceDidChangeProfile(VELSideViewProfileDataSource& dataSource,
                                                 const std::shared_ptr<VELSideViewProfile>& profile,
                                                 std::int32_t index) = 0;
};
