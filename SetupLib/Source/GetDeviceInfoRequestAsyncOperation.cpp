/*
 * Wraps a GetDeviceInfoRequest in an asynchronous operation and gives access to the device that
 * the request fills. The request is made with its default options and no nonce.
 */
#include "SetupLib/Source/GetDeviceInfoRequestAsyncOperation.h"

#include "SetupLib/Source/GetDeviceInfoRequest.h"
#include "platform/core/Assert.h"

std::shared_ptr<GetDeviceInfoRequestAsyncOperation> GetDeviceInfoRequestAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device) {
  return make<GetDeviceInfoRequestAsyncOperation>(
      std::make_shared<GetDeviceInfoRequest>(std::move(userAgent), std::move(device)));
}

const std::shared_ptr<SetupPlixDevice>& GetDeviceInfoRequestAsyncOperation::device() const {
  // The base holds the request under a more general type. The cast gives null for another kind of
  // request, which the assert below reports.
  const auto* request = dynamic_cast<const GetDeviceInfoRequest*>(networkRequest().get());
  PLATFORM_ASSERT(request,
                  "GetDeviceInfoRequestAsyncOperation has a network request type that is not "
                  "GetDeviceInfoRequest");
  return request->device();
}
