#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "loom/LMCollectionViewActions.h"
#include "loom/LMCollectionViewModel.h"
#include "loom/LMCollectionViewModelDelegate.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/collection/VELCollectionView.h"
#include "ui-toolkit/collection/VELCollectionViewCellStyle.h"
#include "ui-toolkit/collection/VELCollectionViewColumnLayoutDelegate.h"
#include "ui-toolkit/collection/VELCollectionViewDataSource.h"
#include "ui-toolkit/collection/VELCollectionViewDelegate.h"

// The toolkit's base screen for model-driven card collections: the model's objects make the
// cells through the cell factory, the cell style gives them card backgrounds and taps run the
// actions. Subclasses set a layout (there is no default) and usually a model before the view
// loads, and override the collection delegate and data-source methods as they need.
// Main thread only.
class VELCollectionViewController : public platform::ViewController,
                                    public LMCollectionViewModelDelegate,
                                    public platform::CollectionViewDataSource,
                                    public VELCollectionViewDataSource,
                                    public VELCollectionViewColumnLayoutDelegate,
                                    public VELCollectionViewDelegate {
 public:
  VELCollectionViewController();
  ~VELCollectionViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration) override;
  platform::StatusBarStyle preferredStatusBarStyle() const override { return statusBarStyle_; }

  const std::shared_ptr<VELCollectionView>& collectionView() const { return collectionView_; }
  // The collection view's current layout once it exists.
  std::shared_ptr<platform::CollectionViewLayout> layout() const;
  void setLayout(std::shared_ptr<platform::CollectionViewLayout> layout);
  const std::shared_ptr<LMCollectionViewModel>& model() const { return model_; }
  // The collection's data source at once when the view is loaded (the controller when null).
  void setModel(std::shared_ptr<LMCollectionViewModel> model);
  // Made on first use, with the controller as target (it must be owned by then).
  const std::shared_ptr<LMCollectionViewActions>& actions();
  const std::shared_ptr<VELCollectionViewCellStyle>& defaultStyle() const { return defaultStyle_; }
  bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
  void setClearsSelectionOnViewWillAppear(bool clears) {
    clearsSelectionOnViewWillAppear_ = clears;
  }
  platform::StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(platform::StatusBarStyle style) { statusBarStyle_ = style; }

  // The cells of the model's objects, decorated as they are made.
  std::shared_ptr<platform::CollectionViewCell> cellForCollectionView(
      LMCollectionViewModel& model, platform::CollectionView& collectionView,
      const platform::IndexPath& indexPath, const LMObjectPtr& object) override;

  // Data source while no model is set: nothing, and nothing editable.
  std::int32_t numberOfItemsInSection(platform::CollectionView& collectionView,
                                      std::int32_t section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
      platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
  std::optional<bool> canEditRowAtIndexPath(platform::CollectionView& collectionView,
                                            const platform::IndexPath& indexPath) override;

  // The cell class the model's object names, so marker objects make marker sections.
  const platform::CollectionViewCellClass* cellClassForItemAtIndexPath(
      platform::CollectionView& collectionView, VELCollectionViewColumnLayout& layout,
      const platform::IndexPath& indexPath) override;

  bool willDisplayCell(platform::CollectionView& collectionView, platform::CollectionViewCell& cell,
                       const platform::IndexPath& indexPath) override;
  std::optional<bool> shouldSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                                  const platform::IndexPath& indexPath) override;
  bool didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                const platform::IndexPath& indexPath) override;
  // Tells the cells to close their delete buttons.
  bool scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

 private:
  std::shared_ptr<platform::CollectionViewDataSource> collectionDataSource();

  std::shared_ptr<VELCollectionViewCellStyle> defaultStyle_;
  bool clearsSelectionOnViewWillAppear_ = true;
  std::shared_ptr<platform::CollectionViewLayout> layout_;
  std::shared_ptr<VELCollectionView> collectionView_;
  std::shared_ptr<LMCollectionViewModel> model_;
  std::shared_ptr<LMCollectionViewActions> actions_;
  platform::StatusBarStyle statusBarStyle_ = platform::StatusBarStyle::Default;
};
