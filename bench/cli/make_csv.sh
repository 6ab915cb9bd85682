#!/usr/bin/env bash
# Writes a typed CSV of N rows and 30 columns in the manner of a budget-item table (8 integer,
# 10 float, 10 text columns with codes, units, Chinese names and remarks, some quoted, some
# empty, and 2 boolean columns) to stdout: make_csv.sh ROWS [SEED]
set -euo pipefail
rows=${1:?usage: make_csv.sh ROWS [SEED]}
seed=${2:-42}
exec awk -v rows="$rows" -v seed="$seed" 'BEGIN {
  srand(seed)
  split("m3 m2 t kg m 个 台班 工日 项 套", units, " ")
  split("土石方工程 人工挖沟槽 C30商品混凝土 钢筋制作安装 模板 水泥砂浆找平层 中砂 普通硅酸盐水泥42.5 机械台班 综合人工", names, " ")
  print "ID:i,ParentID:i,Sequence:i,ZMLX:i,XMJJ_ID:i,FeeFileID:i,Level:i,GYF:i," \
        "GCL:f,DJ:f,HJ:f,RGF:f,CLF:f,JXF:f,GLF:f,LR:f,SJ:f,ZHDJ:f," \
        "ZMBH:s,ZMMC:s,DW:s,GLJBH:s,TZ:s,GCNR:s,Remark:s,JSGZ:s,XMTZ:s,BZ:s,Visible:b,Locked:b"
  for (r = 0; r < rows; r++) {
    line = (r + 1) "," int(r / 20) "," (r % 20) "," int(rand() * 5) "," int(r / 7) "," (1 + int(rand() * 3)) "," int(rand() * 4) "," int(rand() * 3)
    for (k = 0; k < 10; k++) line = line "," int(rand() * 1000000) / 100
    line = line "," sprintf("0%02d%02d%02d%03d", int(rand() * 20), int(rand() * 30), int(rand() * 40), int(rand() * 1000))
    line = line "," names[1 + int(rand() * 10)] "," units[1 + int(rand() * 10)]
    line = line "," sprintf("%02d%06d", int(rand() * 40), int(rand() * 5000))
    line = line ",\"" names[1 + int(rand() * 10)] "，" names[1 + int(rand() * 10)] ", 等\""
    line = line "," (rand() < 0.33 ? "1.挖土 2.运输 3.回填" : "")
    line = line "," (rand() < 0.25 ? "\"按设计图示尺寸以体积计算, 不扣除\"\"空洞\"\"\"" : "")
    line = line "," (rand() < 0.5 ? "按实计算" : "") "," names[1 + int(rand() * 10)] "," (rand() < 0.2 ? "备注" : "")
    line = line "," (rand() < 0.5 ? "true" : "false") "," (rand() < 0.1 ? "true" : "false")
    print line
  }
}'
