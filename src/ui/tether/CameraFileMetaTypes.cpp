#include "ui/tether/CameraFileMetaTypes.h"

void registerCameraFileMetaTypes()
{
    qRegisterMetaType<K7QStreamServer::kftp_transfer_status_info_t>("K7QStreamServer::kftp_transfer_status_info_t");
    qRegisterMetaType<K7QStreamServer::generic_file_transfer_info>("K7QStreamServer::generic_file_transfer_info_t");
    qRegisterMetaType<QList<K7QStreamServer::generic_file_transfer_info>>(
        "QList<K7QStreamServer::generic_file_transfer_info_t>");
    qRegisterMetaType<kftp_error_t>("kftp_error_t");
    qRegisterMetaType<kftp_type_t>("kftp_type_t");
}
