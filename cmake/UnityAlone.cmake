# Library and test sources compiled alone, outside the batches of their folder (see
# welo_unity_build and welo_qt_test in Welo.cmake): each shares a name private to it with another
# source of its folder, or (the test harness's GoogleTest suite, the file replace the grid
# library compiles a copy of) must stay an object of its own that only its users link in. Paths
# from the project's root. A QtTest source whose private names meet a neighbour's keeps them in a
# namespace named after the source instead, and is grouped.
set(WELO_UNITY_ALONE
    cloudstream/geturl/CorvNonce.cpp
    cloudstream/playsdk/render/ColorConvert.cpp
    cloudstream/pullstream/CorvStreamExports.cpp
    common/FileReplace.cpp
    common/media/CStreamRecorder.cpp
    data/XMLUserInfo.cpp
    data/XMLViewInfo.cpp
    devices/CDeviceModifyDialog.cpp
    devices/CDeviceSearchDialog.cpp
    devices/CDevicesWidget.cpp
    devices/CDevicesWidgetExchange.cpp
    devicesdk/CDeviceConfigConverter.cpp
    devicesdk/CDeviceConfigInfo.cpp
    devicesdk/CDeviceConfigNetwork.cpp
    devicesdk/CDeviceConfigTour.cpp
    devicesdk/CNetSdkAdapterLogin.cpp
    devicesdk/CNetSdkAdapterRecords.cpp
    devicesdk/NySdkExportsCloud.cpp
    devicesdk/NySdkExportsDevice.cpp
    liveview/COrganizationswndMenu.cpp
    liveview/COrganizationswndOpen.cpp
    liveview/COrganizationswndSlots.cpp
    liveview/CTasksWidget.cpp
    liveview/CVideoGroupAddDialog.cpp
    liveview/StreamChoice.cpp
    logic/configure/ScreenDivRecord.cpp
    logic/handlers/CConfigureHandle.cpp
    logic/handlers/CDeviceHandle.cpp
    logic/handlers/CDeviceHandleNotify.cpp
    logic/handlers/CProjectCommandHandler.cpp
    mainwindow/login/CInitialization.cpp
    mainwindow/login/CLogin.cpp
    mainwindow/login/LoginSession.cpp
    platform/devicesim/SimConfig.cpp
    platform/netsdk/NetSdkModule/NetSdkExports.cpp
    platform/netsdk/NetSdkModule/NetSdkRecordExports.cpp
    playback/CPlayBackWidgetActions.cpp
    playback/CPlayBackWidgetWnd.cpp
    playback/CPlaybackMenuwnd.cpp
    playback/CSeachResultsDialog.cpp
    playback/CTimeClipDialog.cpp
    playback/handle/CPlaybackHandleReplies.cpp
    system/CSystemConfigForm.cpp
    system/CUsersWidgetEdit.cpp
    system/CUsersWidgetSave.cpp
    tests/cloudstream/harness/CloudSimSuite.cpp
    tests/common/DeviceSimProcess.cpp
    videogrid/CSplitWidgetLattice.cpp
    widgets/CDefenceTimeWidget.cpp
)
