; UpdateFetcher's object store. The access pair is the installation's own:
; the build fills an empty pair with a fresh random one (the same one as
; config/simstore/simstore.ini, so the local store serves this installation).
; Plain http:// is used only to 127.0.0.1 or [::1]; any other store is
; reached over https:// with its certificate verified.
[Store]
Endpoint=http://127.0.0.1:41220
Region=accelerate
Bucket=korvane-1250000000
AppId=1250000000
AccessId=
AccessKey=
