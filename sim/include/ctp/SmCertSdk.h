// The SM-certificate SDK that CtpV6Gateway loads at run time
// (smi_certsdk.so, sms_certsdk.so, smk_certsdk.so; one kit each): certificate
// enrolment, renewal and PIN reset. Every call answers 0 on success.
#pragma once

extern "C" {

// Parameters of SMCertSDK_New; the texts are only read during the call.
struct SMCertSDKParam {
  const char* BrokerID;
  const char* BrokerName;
  const char* UserID;
  const char* PIN;
  const char* Password;
  const char* ServerAddress;
  int ServerPort;
  int Option;      // the gateway passes -1
  int TimeoutMs;   // the gateway passes 300000
};

typedef void* SMCertSDKHandle;

int SMCertSDK_Init(const char* logPath);
int SMCertSDK_New(const SMCertSDKParam* param, SMCertSDKHandle* handle);
int SMCertSDK_CertEnroll(SMCertSDKHandle handle);
int SMCertSDK_CertDelay(SMCertSDKHandle handle);
int SMCertSDK_ResetPin(SMCertSDKHandle handle, const char* newPin);
int SMCertSDK_Free(SMCertSDKHandle handle);

}
