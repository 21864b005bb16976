-- The sample order database: customers, products and their orders.
-- {autokey} and {real} are written for each engine by orderquery_mkdb.
BEGIN;
CREATE TABLE 客戶 (
    客戶編號 {autokey},
    公司名稱 TEXT NOT NULL,
    聯絡人 TEXT,
    電話 TEXT,
    城市 TEXT,
    地址 TEXT
);
CREATE TABLE 產品 (
    產品編號 {autokey},
    產品名稱 TEXT NOT NULL,
    類別 TEXT,
    單價 {real} NOT NULL,
    庫存量 INTEGER
);
CREATE TABLE 訂單 (
    訂單編號 {autokey},
    客戶編號 INTEGER NOT NULL REFERENCES 客戶 (客戶編號),
    產品編號 INTEGER NOT NULL REFERENCES 產品 (產品編號),
    訂購日期 TEXT NOT NULL,
    數量 INTEGER NOT NULL,
    單價 {real} NOT NULL,
    折扣 {real},
    備註 TEXT
);
INSERT INTO 客戶 VALUES (1, '大同貿易有限公司', '陳志明', '02-2592-1234', '台北市', '中山區民權東路三段56號');
INSERT INTO 客戶 VALUES (2, '永豐食品股份有限公司', '林美玲', '02-2771-8899', '台北市', '大安區復興南路一段120號');
INSERT INTO 客戶 VALUES (3, '宏達文具行', '王建國', '03-425-6677', '桃園市', '中壢區中正路288號');
INSERT INTO 客戶 VALUES (4, '福星餐飲集團', '張雅婷', '04-2326-5511', '台中市', '西區公益路二段99號');
INSERT INTO 客戶 VALUES (5, '長青超市', '李大華', '06-235-7788', '台南市', '東區東門路一段45號');
INSERT INTO 客戶 VALUES (6, '海洋水產行', '黃俊傑', '07-331-2468', '高雄市', '前鎮區漁港路12號');
INSERT INTO 客戶 VALUES (7, '明日書局', '吳淑芬', '02-2363-1357', '台北市', '中正區重慶南路一段61號');
INSERT INTO 客戶 VALUES (8, '新竹科技材料公司', '劉家豪', '03-578-9900', NULL, '東區光復路二段101號');
INSERT INTO 客戶 VALUES (9, '嘉義農產合作社', '蔡文雄', '05-222-3344', '嘉義市', '西區中山路300號');
INSERT INTO 客戶 VALUES (10, '花蓮觀光飯店', '鄭秀英', '03-832-5566', '花蓮縣', '花蓮市中正路500號');
INSERT INTO 客戶 VALUES (11, '基隆港務商行', '謝明輝', '02-2422-7788', '基隆市', '仁愛區忠一路8號');
INSERT INTO 客戶 VALUES (12, '彰化五金行', '許志偉', NULL, '彰化縣', '彰化市中華路150號');
INSERT INTO 客戶 VALUES (13, '宜蘭茶葉莊', '楊麗華', '03-932-1122', '宜蘭縣', '宜蘭市神農路二段77號');
INSERT INTO 客戶 VALUES (14, '屏東熱帶果園', '洪國榮', '08-732-4455', '屏東縣', NULL);
INSERT INTO 客戶 VALUES (15, '台東民宿協會', '邱美惠', '089-33-6677', '台東縣', '台東市中華路一段20號');
INSERT INTO 客戶 VALUES (16, '金門特產店', '曾文彬', '082-32-1100', '金門縣', '金城鎮民生路33號');
INSERT INTO 客戶 VALUES (17, '苗栗陶藝坊', '廖淑華', '037-26-8899', '苗栗縣', '苗栗市為公路66號');
INSERT INTO 客戶 VALUES (18, '雲林米行', '賴正雄', '05-532-4433', '雲林縣', '斗六市大學路一段18號');
INSERT INTO 客戶 VALUES (19, '南投咖啡莊園', '周佩君', NULL, '南投縣', '埔里鎮中山路三段210號');
INSERT INTO 客戶 VALUES (20, '澎湖海產批發', '江建華', '06-927-5500', '澎湖縣', '馬公市民族路9號');
INSERT INTO 產品 VALUES (1, '烏龍茶葉 600公克', '茶葉', 680.0, 120);
INSERT INTO 產品 VALUES (2, '高山茶禮盒', '茶葉', 1250.0, 45);
INSERT INTO 產品 VALUES (3, '阿薩姆紅茶包', '茶葉', 150.0, 300);
INSERT INTO 產品 VALUES (4, '台灣米 5公斤', '糧食', 325.0, 200);
INSERT INTO 產品 VALUES (5, '糙米 2公斤', '糧食', 168.0, 150);
INSERT INTO 產品 VALUES (6, '麵線禮盒', '糧食', 420.0, NULL);
INSERT INTO 產品 VALUES (7, '鳳梨酥 12入', '糕餅', 360.0, 180);
INSERT INTO 產品 VALUES (8, '太陽餅 10入', '糕餅', 280.0, 90);
INSERT INTO 產品 VALUES (9, '綠豆椪 6入', '糕餅', 300.0, 60);
INSERT INTO 產品 VALUES (10, '烏魚子', '水產', 1580.0, 25);
INSERT INTO 產品 VALUES (11, '虱目魚丸 1公斤', '水產', 220.0, 140);
INSERT INTO 產品 VALUES (12, '干貝醬', '水產', 450.0, 70);
INSERT INTO 產品 VALUES (13, '原子筆 (12支)', '文具', 120.0, 500);
INSERT INTO 產品 VALUES (14, '筆記本 A5', '文具', 45.0, 800);
INSERT INTO 產品 VALUES (15, '毛筆組', '文具', 650.0, 30);
INSERT INTO 產品 VALUES (16, '高粱酒 600毫升', '酒類', 550.0, 100);
INSERT INTO 產品 VALUES (17, '紹興酒', '酒類', 210.0, NULL);
INSERT INTO 產品 VALUES (18, '梅酒', '酒類', 480.0, 55);
INSERT INTO 產品 VALUES (19, '芒果乾', '果乾', 250.0, 160);
INSERT INTO 產品 VALUES (20, '龍眼乾', '果乾', 300.0, 110);
INSERT INTO 產品 VALUES (21, '咖啡豆 半磅', '咖啡', 420.0, 85);
INSERT INTO 產品 VALUES (22, '掛耳咖啡 10入', '咖啡', 299.0, 240);
INSERT INTO 產品 VALUES (23, '陶杯', '器皿', 380.0, 40);
INSERT INTO 產品 VALUES (24, '茶壺', '器皿', 1200.0, 15);
INSERT INTO 訂單 VALUES (1001, 5, 13, '2026-01-07', 1, 120.0, NULL, '禮盒包裝');
INSERT INTO 訂單 VALUES (1002, 12, 19, '2026-01-07', 1, 250.0, 0.15, '請於上午送達');
INSERT INTO 訂單 VALUES (1003, 3, 14, '2026-01-07', 12, 45.0, NULL, '請於上午送達');
INSERT INTO 訂單 VALUES (1004, 18, 14, '2026-01-07', 1, 45.0, 0.15, NULL);
INSERT INTO 訂單 VALUES (1005, 19, 2, '2026-01-08', 50, 1250.0, 0.15, '急件');
INSERT INTO 訂單 VALUES (1006, 8, 2, '2026-01-08', 24, 1250.0, NULL, '貨到付款');
INSERT INTO 訂單 VALUES (1007, 5, 18, '2026-01-11', 2, 480.0, 0.15, '貨到付款');
INSERT INTO 訂單 VALUES (1008, 6, 4, '2026-01-15', 50, 325.0, 0.15, NULL);
INSERT INTO 訂單 VALUES (1009, 12, 4, '2026-01-16', 24, 325.0, NULL, '已確認庫存');
INSERT INTO 訂單 VALUES (1010, 20, 7, '2026-01-16', 20, 360.0, 0.15, '急件');
INSERT INTO 訂單 VALUES (1011, 11, 15, '2026-01-22', 50, 650.0, 0.1, '需開立發票');
INSERT INTO 訂單 VALUES (1012, 8, 6, '2026-01-24', 5, 420.0, NULL, '已確認庫存');
INSERT INTO 訂單 VALUES (1013, 17, 16, '2026-01-26', 10, 550.0, 0.1, '貨到付款');
INSERT INTO 訂單 VALUES (1014, 3, 4, '2026-01-30', 24, 325.0, 0.1, NULL);
INSERT INTO 訂單 VALUES (1015, 11, 5, '2026-02-05', 20, 168.0, 0.1, NULL);
INSERT INTO 訂單 VALUES (1016, 3, 18, '2026-02-10', 50, 480.0, 0.05, '需開立發票');
INSERT INTO 訂單 VALUES (1017, 12, 20, '2026-02-15', 20, 300.0, 0.15, '分兩次出貨');
INSERT INTO 訂單 VALUES (1018, 3, 9, '2026-02-15', 20, 300.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1019, 10, 21, '2026-02-20', 50, 420.0, 0.1, '貨到付款');
INSERT INTO 訂單 VALUES (1020, 13, 22, '2026-02-25', 10, 299.0, NULL, '分兩次出貨');
INSERT INTO 訂單 VALUES (1021, 6, 20, '2026-02-27', 2, 300.0, 0.1, NULL);
INSERT INTO 訂單 VALUES (1022, 10, 5, '2026-02-28', 5, 168.0, 0.1, '急件');
INSERT INTO 訂單 VALUES (1023, 16, 3, '2026-03-06', 3, 150.0, 0.1, '急件');
INSERT INTO 訂單 VALUES (1024, 9, 5, '2026-03-10', 12, 168.0, 0.15, '貨到付款');
INSERT INTO 訂單 VALUES (1025, 14, 12, '2026-03-15', 12, 450.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1026, 6, 5, '2026-03-15', 5, 168.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1027, 19, 6, '2026-03-18', 6, 420.0, 0.05, NULL);
INSERT INTO 訂單 VALUES (1028, 14, 18, '2026-03-19', 10, 480.0, 0.15, '已確認庫存');
INSERT INTO 訂單 VALUES (1029, 5, 23, '2026-03-21', 24, 380.0, 0.15, NULL);
INSERT INTO 訂單 VALUES (1030, 2, 15, '2026-03-26', 24, 650.0, 0.1, '急件');
INSERT INTO 訂單 VALUES (1031, 13, 4, '2026-03-29', 20, 325.0, 0.1, NULL);
INSERT INTO 訂單 VALUES (1032, 3, 7, '2026-03-30', 20, 360.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1033, 20, 2, '2026-04-01', 2, 1250.0, NULL, '已確認庫存');
INSERT INTO 訂單 VALUES (1034, 18, 4, '2026-04-02', 10, 325.0, 0.15, NULL);
INSERT INTO 訂單 VALUES (1035, 7, 20, '2026-04-02', 12, 300.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1036, 12, 20, '2026-04-04', 10, 300.0, 0.1, NULL);
INSERT INTO 訂單 VALUES (1037, 16, 15, '2026-04-04', 20, 650.0, 0.1, '貨到付款');
INSERT INTO 訂單 VALUES (1038, 5, 4, '2026-04-04', 10, 325.0, 0.05, '分兩次出貨');
INSERT INTO 訂單 VALUES (1039, 6, 17, '2026-04-10', 1, 210.0, NULL, '禮盒包裝');
INSERT INTO 訂單 VALUES (1040, 5, 23, '2026-04-12', 24, 380.0, NULL, '禮盒包裝');
INSERT INTO 訂單 VALUES (1041, 3, 23, '2026-04-14', 6, 380.0, 0.15, '需開立發票');
INSERT INTO 訂單 VALUES (1042, 12, 8, '2026-04-15', 24, 280.0, 0.15, '禮盒包裝');
INSERT INTO 訂單 VALUES (1043, 8, 20, '2026-04-17', 5, 300.0, NULL, '急件');
INSERT INTO 訂單 VALUES (1044, 8, 7, '2026-04-22', 24, 360.0, 0.1, '需開立發票');
INSERT INTO 訂單 VALUES (1045, 1, 1, '2026-04-27', 6, 680.0, 0.1, '貨到付款');
INSERT INTO 訂單 VALUES (1046, 20, 12, '2026-04-28', 20, 450.0, 0.05, '需開立發票');
INSERT INTO 訂單 VALUES (1047, 8, 4, '2026-04-28', 5, 325.0, 0.1, '請於上午送達');
INSERT INTO 訂單 VALUES (1048, 7, 16, '2026-04-30', 50, 550.0, 0.15, NULL);
INSERT INTO 訂單 VALUES (1049, 12, 21, '2026-05-03', 2, 420.0, NULL, '急件');
INSERT INTO 訂單 VALUES (1050, 7, 16, '2026-05-09', 3, 550.0, 0.1, NULL);
INSERT INTO 訂單 VALUES (1051, 3, 24, '2026-05-11', 12, 1200.0, 0.1, '急件');
INSERT INTO 訂單 VALUES (1052, 3, 24, '2026-05-16', 3, 1200.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1053, 5, 19, '2026-05-16', 20, 250.0, NULL, '已確認庫存');
INSERT INTO 訂單 VALUES (1054, 20, 16, '2026-05-22', 10, 550.0, NULL, '禮盒包裝');
INSERT INTO 訂單 VALUES (1055, 5, 1, '2026-05-26', 1, 680.0, NULL, '禮盒包裝');
INSERT INTO 訂單 VALUES (1056, 5, 14, '2026-05-31', 5, 45.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1057, 7, 10, '2026-06-02', 24, 1580.0, NULL, '已確認庫存');
INSERT INTO 訂單 VALUES (1058, 9, 18, '2026-06-04', 12, 480.0, NULL, NULL);
INSERT INTO 訂單 VALUES (1059, 12, 15, '2026-06-09', 50, 650.0, 0.15, '急件');
INSERT INTO 訂單 VALUES (1060, 17, 5, '2026-06-15', 24, 168.0, NULL, '禮盒包裝');
COMMIT;
